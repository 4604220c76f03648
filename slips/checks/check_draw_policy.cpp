/*
 * Builds each drawing row of the check family once, as a function-local static, and derives the
 * short bill number. Every row starts from the struct's S1 defaults and changes only the members
 * its layout differs in. Each accessor returns a reference to its row, which lives for the rest of
 * the program. The VQ and UZ rows share one builder and differ only in whether the table border is
 * reset at the end.
 */
#include "slips/checks/check_draw_policy.h"

#include "core/flag.h"

#include <QTime>

namespace qdx {

const CheckDrawPolicy& s1DrawPolicy() {
    static const CheckDrawPolicy p{QStringLiteral("S1")};
    return p;
}

const CheckDrawPolicy& check58DrawPolicy() {
    // The lambda runs on the first call only; later calls return the same row.
    static const CheckDrawPolicy p = [] {
        CheckDrawPolicy r{QStringLiteral("58S1")};
        r.tableLineSize = 13;
        r.headSize = 10;
        r.itemSize = 10;
        r.totalsSize = 12;
        r.ruleEndX = 2800;
        // On 58-mm paper the heading and the items share one narrow format.
        r.heading = r.items = QStringLiteral("<1610|^490|>660");
        r.totals = QStringLiteral(">1350|>1300;");
        r.editionExtras = false;
        return r;
    }();
    return p;
}

const CheckDrawPolicy& invoiceDrawPolicy() {
    static const CheckDrawPolicy p = [] {
        CheckDrawPolicy r{QStringLiteral("INV")};
        r.head = CheckHeadForm::Invoice;
        r.tableLineSize = 17;
        r.headSize = 12;
        r.itemSize = 13;
        r.editionExtras = false;
        r.countWord = QStringLiteral("個");
        r.signature = CheckSignatureStep::Remarks;
        return r;
    }();
    return p;
}

const CheckDrawPolicy& compactDrawPolicy() {
    static const CheckDrawPolicy p = [] {
        CheckDrawPolicy r{QStringLiteral("INV_S")};
        r.head = CheckHeadForm::Compact;
        r.headSize = 10;
        r.itemSize = 9;
        r.totalsSize = 10;
        r.wideItems = false;
        r.setsWideLineWidth = false;
        r.editionExtras = false;
        r.signature = CheckSignatureStep::Compact;
        return r;
    }();
    return p;
}

namespace {

// Shared by the two edition rows: a 17-point table line in its "-C" form, staff chosen by the
// check's state, and ROZU's big amount without the other edition extras.
CheckDrawPolicy editionCheckDraw(const char* name, bool resetBorder) {
    CheckDrawPolicy r{QString::fromLatin1(name)};
    r.tableLineSize = 17;
    r.editionExtras = false;
    r.editionBigAmount = true;
    r.tableLineCForm = true;
    r.staffByCheckState = true;
    r.resetBorderAtEnd = resetBorder;
    return r;
}

} // namespace

const CheckDrawPolicy& vqDrawPolicy() {
    static const CheckDrawPolicy p = editionCheckDraw("VQ", false);
    return p;
}

const CheckDrawPolicy& uzDrawPolicy() {
    static const CheckDrawPolicy p = editionCheckDraw("UZ", true);
    return p;
}

QString shortBillNumber(const QString& checkNo, const QString& billTime, const QString& hideCheckNo) {
    if (flagOn(hideCheckNo)) {
        // Only the first five characters of the trimmed settle time are parsed. For example,
        // "14:07:33" gives "14:07" and then "1407", and check "A123456789" gives "14079". An
        // unparsable time leaves only the last character.
        const QTime t = QTime::fromString(billTime.trimmed().left(5), QStringLiteral("H:mm"));
        return (t.isValid() ? t.toString(QStringLiteral("hhmm")) : QString()) + checkNo.right(1);
    }
    // For example, "ABCDEF-0012" has the tail "-0012", which gives "0012", and "ABCDEFP10012" has
    // the tail "P10012", which also gives "0012". A number of six characters or fewer gives an
    // empty result.
    const QString tail = checkNo.mid(6);
    if (tail.startsWith(QLatin1Char('-'))) return tail.mid(1);
    if (tail.startsWith(QLatin1Char('P'))) return tail.mid(2);
    return tail;
}

} // namespace qdx
