# Rooms: each folder's headers are seen only by the targets that link the folder's target, never
# through the source root. A room is a folder in the build tree holding a link to its source
# folder under the folder's own path, so that "builder/OptionBuilder.h" resolves exactly where the
# builder room is on the include path.
function(brelvane_room target visibility folder)
  string(REPLACE "/" "_" name "${folder}")
  set(room ${CMAKE_BINARY_DIR}/rooms/${name})
  get_filename_component(parent ${room}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${room}/${folder} SYMBOLIC)
  target_include_directories(${target} ${visibility} ${room})
endfunction()
