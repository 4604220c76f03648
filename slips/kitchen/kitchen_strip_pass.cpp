#include "slips/kitchen/kitchen_strip_pass.h"

#include "common/format.h"
#include "core/trap.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/val.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_edition.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/kitchen_round_reader.h"
#include "slips/kitchen/kitchen_strips.h"

#include <cmath>

namespace qdx {
namespace {

const QString kProc = QStringLiteral("PrintKPort");


QString field(const RecordSet& rs, const QString& name) { return rs.hasField(name) ? rs.text(name) : QString(); }
qint64 rnoOf(const RecordSet& rs) { return truncToInt64(Val(field(rs, QStringLiteral("RNo")))); }

// Runs a statement of the pass; a failure is recorded and the pass goes on.
template <typename Fn>
bool guarded(Fn&& fn) {
    return trappedLogged(kProc, [&] {
        fn();
        return true;
    }, false);
}

// The sort mode the list used in this call: empty when no list printed.
QString listSortMode(const KitchenSlipForm& form, const KitchenPortJob& job) {
    if (!flagOn(job.args.printList) || flagOn(job.args.noSort)) return {};
    return form.KPSortByType;
}

// The lines the strips walk: read again by the port alone when the list
// replaced them with a sorted set, else the selection as it stands.
RecordSet& stripLines(KitchenSlipForm& form, KitchenPortJob& job) {
    if (!listSortMode(form, job).isEmpty())
        job.lines = roundLines(job.args.orderPID, job.args.orderTime, job.args.kport, false);
    else if (job.lines.recordCount() > 0)
        job.lines.moveFirst();
    return job.lines;
}

// Back to the line a strip stood on, after the strip read its add-ons.
void backToLine(RecordSet& rs, qint64 rno) {
    while (!rs.eof() && !rs.bof() && rnoOf(rs) != rno) rs.movePrevious();
    if (rs.bof() || rs.eof()) rs.moveFirst();
}

// Past the add-on lines that follow: the pass's next move reaches the
// first other line.
void skipFollowingAddOns(RecordSet& rs) {
    while (true) {
        rs.moveNext();
        if (rs.eof()) {
            rs.moveLast();
            return;
        }
        if (!isStripAddOnType(field(rs, QStringLiteral("ItemType")))) {
            rs.movePrevious();
            return;
        }
    }
}

// A line's strip number: a new one (marked on the line before it is
// shortened for printing) or "補" and the old mark.
QString lineNumber(const KitchenSlipForm& form, const KitchenPortJob& job, const RecordSet& rs, bool logReprint) {
    const QString ksMark = field(rs, QStringLiteral("KSMark"));
    const qint64 rno = rnoOf(rs);
    if (!ksMark.isEmpty()) {
        if (logReprint) logStripReprint(field(rs, QStringLiteral("OrderPID")), field(rs, QStringLiteral("ItemName")), rno);
        return stripReprintText(ksMark);
    }
    QString no = kitchenNoText(takeKitchenNumber(KitchenSeries::Strip, job.args.kport));
    guarded([&] { markStripLine(rno, no); });
    if (HideTimeMark == QLatin1String("Y") || HideTimeMark == QLatin1String("P")) no = QStringLiteral("-C") + no.right(2);
    if (flagOn(form.KPNoNo)) no.clear();
    return no;
}

StripArgs stripArgs(const KitchenPortJob& job, const QString& number, int split) {
    StripArgs a;
    a.printSNo = number;
    a.splitCount = split;
    a.custTotal = plainNumber(job.header.custTotal);
    a.kpName = job.deptName;
    return a;
}

// Branch G: one strip per group of like lines, every group a new number.
bool groupedPass(KitchenSlipForm& form, KitchenPortJob& job) {
    const KitchenPortArgs& args = job.args;
    RecordSet rs;
    if (!guarded([&] { rs = groupedRoundLines(args.orderPID, args.orderTime, args.kport); })) return false;
    bool ok = true;
    for (; !rs.eof(); rs.moveNext()) {
        const QString name = field(rs, QStringLiteral("ItemName"));
        const QString remark = field(rs, QStringLiteral("Remark"));
        if (name == QLatin1String("------") || name == QLatin1String("---")) continue;
        if (remark.startsWith(QLatin1Char('^')) && !form.KPFire.isEmpty()) continue;
        const QString number = kitchenNoText(takeKitchenNumber(KitchenSeries::Strip, args.kport));
        const bool outRed = flagOn(form.KPTakeOutRED);
        const bool red = (job.takeAway && outRed) || (!job.takeAway && field(rs, QStringLiteral("ServType")) == QStringLiteral("外帶") && outRed) ||
                         Val(field(rs, QStringLiteral("Qty"))) < 0 || remark.startsWith(QLatin1Char('!')) ||
                         name.endsWith(QStringLiteral("!R")) || job.areaRemark == QLatin1String("RED");
        // The group's own values, as read, before the strip moves the set.
        QList<GroupColumn> group;
        for (const char* col : {"ItemName", "ItemType", "ServType", "Price", "RefKPType", "Remark"}) {
            const QString c = QString::fromLatin1(col);
            const QVariant v = rs.value(c);
            group.append({c, v.isNull() || c != QLatin1String("Price") ? v : QVariant(Val(rs.text(c)))});
        }
        const StripArgs a = stripArgs(job, number, 0);
        const bool printed = red ? PrintKPortRed(rs, a) : PrintKPortShortSize(rs, a);
        ok = printed && ok;
        guarded([&] { markStripGroup(number, args.orderPID, args.orderTime, args.kport, group); });
    }
    return ok;
}

// Branch K: every line a long strip with its position and the total.
bool longPass(KitchenSlipForm& form, KitchenPortJob& job) {
    const qint64 total = flagOn(job.args.printList) ? job.lines.recordCount() : job.lineCount;
    RecordSet* rs = nullptr;
    if (!guarded([&] { rs = &stripLines(form, job); })) return false;
    bool ok = true;
    int n = 0;
    for (; !rs->eof(); rs->moveNext()) {
        const QString number = lineNumber(form, job, *rs, false);
        ok = PrintKPortItem(*rs, number, ++n, total, job.header.servID) && ok;
    }
    return ok;
}

// What the paper changes in the default branch: the strip's form and
// whether a line may print red.
struct StripPassPaper {
    const char* stripForm;   // handed to the default strip: "Y" its 58-mm form, "" its 80-mm one
    bool redStrips;          // take-away, "!" and red-area lines print red
};
const StripPassPaper kPass80 = {.stripForm = "", .redStrips = true};
const StripPassPaper kPass58 = {.stripForm = "Y", .redStrips = false};

// Branch D, by the paper's row.
bool defaultPass(KitchenSlipForm& form, KitchenPortJob& job, const StripPassPaper& paper) {
    RecordSet* lines = nullptr;
    if (!guarded([&] { lines = &stripLines(form, job); })) return false;
    RecordSet& rs = *lines;
    const QString stripForm = QString::fromLatin1(paper.stripForm);
    bool ok = true;
    for (; !rs.eof(); rs.moveNext()) {
        const QString name = field(rs, QStringLiteral("ItemName"));
        const QString type = field(rs, QStringLiteral("ItemType"));
        const double qty = Val(field(rs, QStringLiteral("Qty")));
        const qint64 rno = rnoOf(rs);
        const QString servType = field(rs, QStringLiteral("ServType"));
        const QString dept = field(rs, QStringLiteral("RefKPType"));
        const QString remark = field(rs, QStringLiteral("Remark"));

        if (flagOn(form.KPBELL_ALL)) form.BellDone = false;
        if (name == QLatin1String("------") || name == QLatin1String("---")) continue;
        if (qty < 0 && flagOn(form.KPReturnNoSlip)) continue;
        if (name.endsWith(QLatin1Char('^'))) continue;
        if (remark.startsWith(QLatin1Char('^')) && !form.KPFire.isEmpty()) continue;
        if (flagOn(form.KPScanWait20m) && remark.contains(QStringLiteral("餐後上"))) {
            MsgText = QStringLiteral("SKIP(SCanWait20m): ") + name;
            WriteLog(MsgText);
            continue;
        }

        const QString number = lineNumber(form, job, rs, true);
        bool split = qty > 1 &&
                     (((type == QLatin1String("S1") || type == QLatin1String("SN")) && flagOn(KPSplitS1item)) ||
                      ((type == QLatin1String("S2") || type == QLatin1String("S3") || type == QLatin1String("SX")) &&
                       flagOn(KPSplitS2item)) ||
                      type == QLatin1String("PS") || kitchenEdition().splitEveryLine);
        bool red = false;
        if (job.takeAway || servType == QStringLiteral("外帶")) {
            if (!flagOn(form.KPTakeOutSplit)) split = false;
            if (flagOn(form.KPTakeOutRED)) red = true;
        }
        if (remark.startsWith(QLatin1Char('!')) || name.endsWith(QStringLiteral("!R")) || job.areaRemark == QLatin1String("RED"))
            red = true;
        if (!paper.redStrips) red = false;
        auto strip = [&](int unit, bool asRed) {
            const StripArgs a = stripArgs(job, number, unit);
            return asRed ? PrintKPortRed(rs, a) : PrintKPortShortSize(rs, a, stripForm);
        };
        const bool copies = kitchenEdition().kitchenDeptCopies && dept.startsWith(QLatin1Char('K'));

        if (split) {
            const int units = int(std::floor(qty));
            for (int i = 1; i <= units; ++i) {
                backToLine(rs, rno);
                ok = strip(i, red) && ok;
            }
        } else if (red) {
            ok = strip(0, true) && ok;
            if (copies) {
                backToLine(rs, rno);
                ok = strip(0, false) && ok;
            }
            continue;   // a red line folds no add-ons
        } else {
            const bool first = strip(0, false);
            ok = first && ok;
            if (copies) {
                backToLine(rs, rno);
                const bool copy = strip(0, false);
                ok = copy && ok;
                if (copy) {
                    MsgText = QStringLiteral("UZ菜條副本:") + name;
                    WriteLog(MsgText);
                }
                continue;
            }
        }
        if (flagOn(form.KP_A1PS)) skipFollowingAddOns(rs);
    }
    return ok;
}

} // namespace

bool runStripPass(KitchenSlipForm& form, KitchenPortJob& job) {
    const QString mode = listSortMode(form, job);
    if (mode == QLatin1String("ITEM") || mode == QLatin1String("VQ")) return groupedPass(form, job);
    if (flagOn(form.KPLongSize)) return longPass(form, job);
    return defaultPass(form, job, kPass80);
}

bool runStripPass58(KitchenSlipForm& form, KitchenPortJob& job) { return defaultPass(form, job, kPass58); }

} // namespace qdx
