// Converts files for bench/engine_bench.sh, the way the window program does: the engine library
// loaded at run time, all files as one run of the batch.
//
//   brelvane_engine_bench <concurrent> <format> <source> <output>...
//   brelvane_engine_bench --core-threads <n> <concurrent> <format> <source> <output>...
//
// <format> is "label:videoEncoder:audioEncoder" (an empty video encoder writes no video; the label
// "copy" copies the streams that need no conversion; the label "fields" never deinterlaces;
// "burn" burns the source's first subtitle track into the picture; "row:NAME" takes the codecs,
// tag and rate of the catalogue's format NAME); the container follows the output's extension.
// --core-threads runs the media core directly with n threads per encoder, to compare thread
// choices against the engine's own.

#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/MediaEngine.h"
#include "engine/convert/Transcoder.h"
#include "engine/convert/streams/PauseStop.h"
#include "formats/OutputFormats.h"

namespace {

struct Job {
  TInputOptions input;
  std::vector<TOutputOptions> outputs;
};

Job ParseJob(int argc, char** argv, int first) {
  std::string format = argv[first + 1];
  std::vector<std::string> parts;
  std::stringstream stream(format);
  for (std::string part; std::getline(stream, part, ':');) parts.push_back(part);
  parts.resize(3);
  Job job;
  job.input.FileName = argv[first + 2];
  const formats::OutputFormat* row = parts[0] == "row" ? formats::FindByName(parts[1]) : nullptr;
  for (int i = first + 3; i < argc; ++i) {
    TOutputOptions output;
    output.FileName = argv[i];
    output.VideoCodec = parts[1];
    output.DisableVideo = parts[1].empty() && parts[0] != "copy";
    output.AudioCodec = parts[2];
    if (row) {  // what the option builder writes for the format with everything on automatic
      output.VideoCodec = row->forced.videoCodec;
      output.AudioCodec = row->forced.audioCodec;
      output.VideoTag = row->forced.videoTag;
      output.FrameRate = row->automatic.frameRate;
      output.DisableVideo = false;
    }
    output.Overwrite = true;
    output.CopyCompatible = parts[0] == "copy";
    if (parts[0] == "fields") output.Deinterlace = 2;
    if (parts[0] == "burn") output.SubtitleBurn = "burn:1";
    job.outputs.push_back(output);
  }
  return job;
}

int RunEngine(int concurrent, const Job& job) {
  const std::string path = std::string(BRELVANE_BENCH_ENGINE_DIR) + "libbrelvane_engine.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto create = reinterpret_cast<BrelvaneEngineCreateFn>(dlsym(library, kEngineCreateSymbol));
  std::unique_ptr<IMediaEngine> engine(create());

  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  int failures = 0;
  TEngineEvents events;
  events.OnTerminate = [&](int index, bool, bool failed, const std::string& message, const std::string&) {
    std::lock_guard lock(mutex);
    if (failed) {
      ++failures;
      std::fprintf(stderr, "task %d failed: %s\n", index, message.c_str());
    }
    if (index < 0) {
      done = true;
      ended.notify_all();
    }
  };
  engine->SetEvents(events);
  engine->SetLogLevel(TLogLevel::Error);
  engine->SetThreadPriority(TThreadPriority::Normal);
  for (const TOutputOptions& output : job.outputs) {
    const int index = engine->AddInputFile(job.input.FileName, job.input);
    if (index < 0 || !engine->SetOutputFile(index, output.FileName, output)) {
      std::fprintf(stderr, "%s\n", engine->LastError().c_str());
      return 1;
    }
  }
  engine->StartConvert(concurrent);
  std::unique_lock lock(mutex);
  ended.wait(lock, [&] { return done; });
  return failures == 0 ? 0 : 1;
}

int RunCore(int encoderThreads, int concurrent, const Job& job) {
  PauseStop control;
  TranscodeSettings settings;
  settings.encoderThreads = settings.decoderThreads = encoderThreads;
  std::mutex mutex;
  size_t next = 0;
  int failures = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < concurrent; ++w)
    workers.emplace_back([&] {
      for (;;) {
        size_t index;
        {
          std::lock_guard lock(mutex);
          if (next >= job.outputs.size()) return;
          index = next++;
        }
        const TranscodeResult result = RunTranscode(job.input, job.outputs[index], settings, control, {});
        std::lock_guard lock(mutex);
        if (result.failed) {
          ++failures;
          std::fprintf(stderr, "%s\n", result.message.c_str());
        }
      }
    });
  for (std::thread& worker : workers) worker.join();
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  int coreThreads = -1;
  if (argc > 2 && std::string(argv[1]) == "--core-threads") {
    coreThreads = std::atoi(argv[2]);
    first = 3;
  }
  if (argc < first + 4) {
    std::fprintf(stderr, "usage: %s [--core-threads n] <concurrent> <format> <source> <output>...\n",
                 argv[0]);
    return 2;
  }
  const int concurrent = std::atoi(argv[first]);
  const Job job = ParseJob(argc, argv, first);
  return coreThreads >= 0 ? RunCore(coreThreads, concurrent, job) : RunEngine(concurrent, job);
}
