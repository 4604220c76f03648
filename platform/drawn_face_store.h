// What the printing control's direct road learnt of the faces in this
// process (platform/print_font.h), kept for the plain slip program in the
// user's drawn-face cache (platform/lean/drawn_face_cache.h): per style its
// measures and the characters drawn straight from the face, per face where
// it was loaded from and the outlines of its glyphs, and every file, folder
// and environment variable those answers came from.
#pragma once

#include <QString>

namespace qdx {

// Records every style the direct road drew with in this process (styles
// with italic or underline are left out), merged with what the cache at
// `path` (empty: the user's, lean::drawnFaceCachePath()) already holds
// when that is intact and current for `version`; a stale or damaged cache
// is replaced. True when the cache holds it all afterwards. A cache that
// cannot be written is no error: nothing is shown or logged.
bool storeDrawnFaces(const QString& version, const QString& path = {});

} // namespace qdx
