// What the Qt road learnt of the faces it drew slips with, kept for the
// plain slip program: per style (font name, size, bold) the measures a line
// is placed by and, for every character drawn straight from the face (no
// shaping needed), its glyph and advance; per face the glyph outlines the
// PDF embeds. The Qt road writes it (platform/drawn_face_store.h); the plain
// program reads it and draws a slip without Qt when every character of the
// slip is in it. The file is made stale by any change to what decided those
// answers: a font file, a font folder, a font configuration file, a library
// the Qt road ran with, or this program's version.
#pragma once

#include "platform/lean/pdf_text_core.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qdx::lean {

struct CachedGlyph {
    std::uint32_t glyph = 0;
    double advance = 0;                               // twips
    bool ligatureFirst = false, ligatureLater = false;   // a line with both is shaped by Qt
    // The character's script as the Qt road cuts a line into runs: 0 for
    // blanks, digits and punctuation, which belong to the script before
    // them (leading ones to the first script that follows); any other value
    // is a script, and a character of another script starts a new run.
    std::uint16_t script = 0;
};

// One style of the printing control (no italic, no underline).
class CachedStyle {
public:
    virtual ~CachedStyle() = default;
    double ascent = 0, height = 0, lineSpacing = 0;   // twips, as the Qt road measured
    double pixelSize = 0;                             // the face's size in twips
    bool bold = false;                                // drawn bold (PdfGlyphRun::bold)
    double lineThickness = 0;
    const PdfFace* face = nullptr;                    // owned by the cache
    // The character's glyph, or null when the plain program may not draw it.
    virtual const CachedGlyph* find(char16_t c) const = 0;
};

class DrawnFaceCache {
public:
    virtual ~DrawnFaceCache() = default;
    // The style, or null when the cache has none for it. `pointSize` as the
    // printing control draws it (0 or less: its default size).
    virtual const CachedStyle* style(const std::u16string& fontName, double pointSize, bool bold) const = 0;
};

// The cache file of this user: $XDG_CACHE_HOME/qdxprintslip/drawn-faces
// (~/.cache when unset).
std::string drawnFaceCachePath();

// The cache at `path`, or null when it is missing, unreadable, damaged or
// stale. `version` is the program's version the file must have been written
// by.
std::unique_ptr<DrawnFaceCache> openDrawnFaceCache(const std::string& path, const std::string& version);

} // namespace qdx::lean
