#pragma once
// Drawing helpers of the preview.

#include <QImage>

#include "engine/api/Probe.h"

// A deep copy of a probe picture; a null image when it is empty or its pixels are short.
QImage ToImage(const TFramePicture& picture);

// Stretches picture into canvas, fitted by FitRect; the rest of the canvas stays as it was. An
// empty picture draws nothing.
void DrawFitted(QImage& canvas, const QImage& picture);
