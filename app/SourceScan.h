#pragma once
// Turning what the user picked or dropped (files and folders) into probed sources, on a worker
// thread, with a progress dialog that can cancel it.
//
// The probe is the engine's own: while a scan runs, only the worker uses it (the progress dialog
// keeps the window from reaching it); the GUI thread runs its event loop and never waits on it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/Message.h"
#include "engine/api/Probe.h"

class QWidget;
class TAVProbe;

// What the list shows and the builder needs of one source.
struct TSourceFacts {
  QString fileName;
  bool readable = false;
  QString error;     // the probe's text when not readable
  TMessage message;  // the same, coded
  std::string formatName;
  int64_t durationUs = 0;
  int64_t fileSize = 0;
  // The sound and subtitle tracks the probe lists: a subtitle burned by language needs them.
  std::vector<TTrackInfo> audioTracks{};
  std::vector<TTrackInfo> subtitleTracks{};
};

struct TSourceScan {
  std::vector<TSourceFacts> sources;  // in the order given, each folder's files in name order
  bool cancelled = false;
};

// The files under folder (its subfolders too) whose names match one of the patterns ("*.AVI",
// any case), in name order (numbers by value: "clip2" before "clip10").
QStringList MediaFilesIn(const QString& folder, const QStringList& patterns);
bool NameOrderLess(const QString& a, const QString& b);

// Probes one source with probe and closes it again.
TSourceFacts ProbeSource(TAVProbe& probe, const QString& fileName);
// The facts of the source the probe holds.
TSourceFacts SourceFactsOf(const TAVProbe& probe);
// What the option builder reads of a source.
ProbeView ProbeViewOf(const TSourceFacts& source);

// Expands the folders among paths and probes every file on a worker thread. A progress dialog
// on parent shows after a short while and can cancel the rest.
TSourceScan ScanSources(QWidget* parent, TAVProbe& probe, const QStringList& paths,
                        const QStringList& patterns);
