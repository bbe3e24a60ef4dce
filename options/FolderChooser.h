#pragma once
// The output folder chooser and the optical-disc query behind the CD-ROM refusals.

#include <QString>

#include "seam/DialogSeam.h"

class QWidget;

// Shows the seam's folder chooser starting at folder. A folder that does not exist is emptied
// first (nothing preselected), an existing one made absolute. On confirm, folder becomes the full
// chosen path with a trailing separator and the result is true; on cancel folder keeps the value
// it had after that first step. root is accepted for the chooser's signature; the whole file
// system is always offered.
bool SelectFolder(IDialogSeam& seam, QWidget* parent, const QString& title, const QString& root,
                  QString& folder);

// True when path lies on an optical disc: the mount point that holds it has an iso9660 or udf file
// system, or its device is an optical drive (/dev/sr*, /dev/cdrom*). A path that does not exist
// is judged by its nearest existing ancestor.
bool IsCdromPath(const QString& path);

// True when a new file can be made in folder now: it exists and a file can be created in it (the
// test that also holds for read-only mounts, and for root, whom permissions do not stop).
bool IsWritableFolder(const QString& folder);

// The folder part of a file name with its trailing separator ("" for a bare name).
QString FolderOf(const QString& fileName);
