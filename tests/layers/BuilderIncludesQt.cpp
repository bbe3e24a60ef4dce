// Must not compile: the builder is plain C++, without Qt.
#include <QString>

#include "builder/OptionBuilder.h"
