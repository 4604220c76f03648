// The edition table: which code finds which row. A code is matched exactly
// (case and blanks count); the free-remark editions by their first two
// characters; an empty or unknown code gets the standard rules.
#include "slips/checks/check_editions.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {

struct Case {
    const char* code;
    const char* row;   // the code of the row found; "" for the standard rules
};

TEST(CheckEditions, CodesFindTheirRows) {
    const Case cases[] = {
        /*  0*/ {"", ""},
        /*  1*/ {"ZEM", "ZEM"},
        /*  2*/ {"zem", ""},         // case counts
        /*  3*/ {"QUNO ", ""},       // a trailing blank is another code
        /*  4*/ {"霓磬", "霓磬"},
        /*  5*/ {"霓磬南京", "霓磬"},  // prefix match
        /*  6*/ {"霓", ""},          // shorter than the prefix
        /*  7*/ {"X霓磬", ""},
        /*  8*/ {"MORAV", "MORAV"},
        /*  9*/ {"MORAVX", ""},      // exact codes are not prefixes
        /* 10*/ {"GAX", "GAX"},
        /* 11*/ {"OMEK", "OMEK"},
        /* 12*/ {"W4", "W4"},
        /* 13*/ {"RAFU", "RAFU"},
    };
    for (const Case& c : cases) {
        const CheckEdition& e = checkEdition(QString::fromUtf8(c.code));
        EXPECT_EQ(e.code, QString::fromUtf8(c.row)) << c.code;
    }
}

TEST(CheckEditions, OwnChecksAndEscPosRules) {
    EXPECT_EQ(checkEdition(QStringLiteral("QUNO")).ownCheck, OwnCheck::Quno);
    EXPECT_EQ(checkEdition(QStringLiteral("UZ")).ownCheck, OwnCheck::UZ);
    EXPECT_EQ(checkEdition(QStringLiteral("VQ")).ownCheck, OwnCheck::VQ);
    EXPECT_FALSE(checkEdition(QStringLiteral("ROZU")).ownLayout());
    EXPECT_TRUE(checkEdition(QStringLiteral("QUNO")).paymentBarcodes);
    // The free list adds up on the ESC/POS checks for these two only.
    EXPECT_TRUE(checkEdition(QStringLiteral("ROZU")).freeListTotal);
    EXPECT_TRUE(checkEdition(QStringLiteral("UZ")).freeListTotal);
    EXPECT_FALSE(checkEdition(QStringLiteral("3R57")).freeListTotal);
    // Free-row remarks on the ESC/POS checks: the prefix editions and WUK.
    EXPECT_TRUE(checkEdition(QString::fromUtf8("霓磬南京")).escPosFreeRemarks);
    EXPECT_TRUE(checkEdition(QStringLiteral("WUK")).escPosFreeRemarks);
    EXPECT_FALSE(checkEdition(QString()).escPosFreeRemarks);
}

} // namespace
