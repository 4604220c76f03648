// The receipt-printer raster of a document drawn the simple way, as a
// reference for tests: every run of drawn items painted at once into one
// picture as tall as the run, made one bit deep and cut into GS v 0 slices.
// The renderer draws in strips and hands the slices on as it goes; its
// bytes must be these.
#pragma once

#include "platform/print_document.h"

#include <QByteArray>

namespace qdxtest {

// renderEscPos's bytes (platform/print_render.h), drawn whole.
QByteArray wholeImageEscPos(const qdx::PrintModel& doc, int dots = 0);

// escPosRasterJob's bytes for the whole document: initialise, the raster,
// feed four lines and cut.
QByteArray wholeImageRasterJob(const qdx::PrintModel& doc, int dots = 0);

} // namespace qdxtest
