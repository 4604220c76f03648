// The pieces of an ESC/POS guest check in printing order. Each piece is
// one unit for the printer's transport, made one of three ways:
//   T  text, or command bytes from the ESC/POS writer,
//   L  a text line (the transport adds its line end: LF through the
//      device context, CR LF in a RAW job),
//   D  command bytes the layout builds itself (sent as they are).
// Bytes are CP950 already, so a transport never converts again and any
// layout's stream can be compared byte for byte. Texts go through the
// writer's text path (escPosText): a control byte in data prints as a blank.
#pragma once

#include "devices/escpos_writer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace qdx {

struct CheckPiece {
    enum Way : char { T = 'T', L = 'L', D = 'D' };
    Way way = T;
    QByteArray bytes;
    bool operator==(const CheckPiece&) const = default;
};

class CheckPieces {
public:
    // Text pieces.
    void text(const QString& t, CheckPiece::Way way = CheckPiece::T) { add(way, escPosText(t).raw()); }
    // A text and the layout's own CR LF, one piece.
    void textCrLf(const QString& t) { add(CheckPiece::T, escPosText(t).raw() + "\r\n"); }
    void line(const QString& t) { add(CheckPiece::L, escPosText(t).raw()); }
    // A command from the ESC/POS writer, one piece.
    void command(CheckPiece::Way way, const std::function<void(EscPosWriter&)>& write) {
        QByteArray b;
        EscPosWriter w(b);
        write(w);
        add(way, std::move(b));
    }
    void add(CheckPiece::Way way, QByteArray bytes) { pieces_.append({way, std::move(bytes)}); }
    void append(const CheckPieces& other) { pieces_.append(other.pieces_); }

    const QList<CheckPiece>& pieces() const { return pieces_; }
    // The bytes the printer gets, each L piece followed by `lineEnd`.
    QByteArray bytes(QByteArrayView lineEnd) const;
    // One piece a line: way, blank, the bytes as hex pairs (tests, qdxcall).
    QString listing() const;

private:
    QList<CheckPiece> pieces_;
};

} // namespace qdx
