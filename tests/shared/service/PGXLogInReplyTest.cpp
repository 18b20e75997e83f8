/*
 * Table-drives PGXLogInReply::Parse over each reply shape a login can give: a session id, an error
 * with or without its code attribute and message, an unrelated root, and text that is not
 * well-formed XML. Each row states every field Parse sets, so a field left filled on a failed or
 * unrelated parse is caught. Two more cases check that Parse goes by the string's length rather
 * than by a terminating zero byte.
 */
#include <gtest/gtest.h>

#include "shared/service/PGXLogInReply.h"

namespace {

// An empty id and an unrelated root such as <nothing/> are both well-formed with no session and no
// error, so a caller has to look at sessionID and hasError, not at wellFormed alone.
TEST(PGXLogInReplyTest, ReadsEachShapeOfReply) {
    struct Row {
        const char* xml;
        bool wellFormed;
        const char* session;
        bool hasError, hasCode;
        const char* code;
        bool hasMessage;
        const char* message;
    };
    const Row rows[] = {
        {"<api_session><id>S-1</id></api_session>", true, "S-1", false, false, "", false, ""},
        {"<?xml version=\"1.0\"?><api_session><id></id></api_session>", true, "", false, false, "", false, ""},
        {"<errors><error code=\"login.invalid\"><message>Wrong</message></error></errors>", true, "", true, true,
         "login.invalid", true, "Wrong"},
        {"<errors><error code=\"login.invalid\"/></errors>", true, "", true, true, "login.invalid", false, ""},
        {"<errors><error><message>Down for maintenance</message></error></errors>", true, "", true, false, "", true,
         "Down for maintenance"},
        {"<nothing/>", true, "", false, false, "", false, ""},
        {"<errors><error code=\"x\">", false, "", false, false, "", false, ""},
        {"not xml at all", false, "", false, false, "", false, ""},
        {"", false, "", false, false, "", false, ""},
    };
    for (const auto& r : rows) {
        const PGXLogInReply p = PGXLogInReply::Parse(r.xml);
        // Each failed expectation prints the row's XML so the broken row can be found in the
        // table.
        EXPECT_EQ(p.wellFormed, r.wellFormed) << r.xml;
        EXPECT_EQ(p.sessionID, r.session) << r.xml;
        EXPECT_EQ(p.hasError, r.hasError) << r.xml;
        EXPECT_EQ(p.hasCode, r.hasCode) << r.xml;
        EXPECT_EQ(p.code, r.code) << r.xml;
        EXPECT_EQ(p.hasMessage, r.hasMessage) << r.xml;
        EXPECT_EQ(p.message, r.message) << r.xml;
    }
}

TEST(PGXLogInReplyTest, ZeroByteInsideIsRefused) {
    // The explicit count keeps the zero byte and the text after it in the string; the char-pointer
    // constructor alone would stop at the zero byte and leave a good session reply.
    const std::string xml("<api_session><id>S</id></api_session>\0<junk", 44);
    EXPECT_FALSE(PGXLogInReply::Parse(xml).wellFormed);
}

TEST(PGXLogInReplyTest, ReplyCutInsideACharacterIsNotReadPastItsEnd) {
    // A reply whose last byte starts a four-byte character, in a buffer that still holds an
    // older, longer text past its end: only the reply itself may be read.
    std::string xml = std::string("<api_session><id>\xf2") + std::string(1, '\0') + "xx</id></api_session>";
    // Keeps the 17 bytes of "<api_session><id>" plus the lead byte, so the reply ends partway
    // through a character.
    xml.resize(18);
    ASSERT_EQ(xml.back(), '\xf2');
    const PGXLogInReply p = PGXLogInReply::Parse(xml);
    EXPECT_FALSE(p.wellFormed);
    // The id must not be filled from bytes past the string's end.
    EXPECT_EQ(p.sessionID, "");
}

}  // namespace
