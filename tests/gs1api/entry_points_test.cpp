// The GS1 library's C interface as hosts call it: the command's parser
// behind it (the parser's own cases are in tests/tools/gs1_test.cpp), the
// host's buffers written only inside their capacities, and the statuses.
#include "kvcodeone_gs1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one call gave back. bytes is filled only on KV_GS1_OK, while length is kept for every
// status because a refusal for space reports the size needed there.
struct Parsed {
    LONG status;
    std::string bytes;
    LONG length;
    std::string error;
};

// KvGs1Parse into a buffer of capacity bytes with guard bytes behind it.
Parsed Parse(const std::string& text, LONG capacity = KV_GS1_MAX_ELEMENT_STRING, LONG errorCapacity = 256) {
    // Eight bytes of '#' lie behind each stated capacity, and the call is told only the capacity,
    // so a write past it changes one of them.
    std::vector<char> out(static_cast<size_t>(capacity) + 8, '#');
    std::vector<char> error(static_cast<size_t>(errorCapacity) + 8, '#');
    // A value no parse can give, so a length the call never set is recognisable.
    LONG length = -7;
    Parsed p;
    // A capacity of 0 goes with a null pointer, the form a host uses when it has no buffer to
    // offer.
    p.status = KvGs1Parse(text.data(), static_cast<LONG>(text.size()), capacity ? out.data() : nullptr, capacity,
                          &length, errorCapacity ? error.data() : nullptr, errorCapacity);
    p.length = length;
    for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i) EXPECT_EQ(out[i], '#') << text;
    for (size_t i = static_cast<size_t>(errorCapacity); i < error.size(); ++i) EXPECT_EQ(error[i], '#') << text;
    if (p.status == KV_GS1_OK) p.bytes.assign(out.data(), static_cast<size_t>(length));
    // Read as a C string, so the call has to end it with a NUL on success too, where the text is
    // expected to be empty.
    if (errorCapacity > 0) p.error = error.data();
    return p;
}

TEST(Gs1Interface, ParsesAsTheCommandDoes) {
    const Parsed p = Parse("[01]09501101530003[10]AB-123[21]X");
    EXPECT_EQ(p.status, KV_GS1_OK);
    // 16 bytes, then 8, a separator and 3 make the 28 below. The separator follows [10] but not
    // [01]. The literal is split so that the digits after \x1d aren't read as part of the escape.
    EXPECT_EQ(p.bytes, "0109501101530003" "10AB-123\x1d" "21X");
    EXPECT_EQ(p.length, 28);
    EXPECT_EQ(p.error, "");
    // The text need not end in a NUL: only textLength bytes are read.
    const std::string text = "(10)ABC(21)XYZ";
    // Length 7 covers just "(10)ABC", so the second element must not appear. Round brackets are
    // taken like square ones.
    char out[32];
    LONG length = 0;
    EXPECT_EQ(KvGs1Parse(text.data(), 7, out, sizeof out, &length, nullptr, 0), KV_GS1_OK);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), "10ABC");
}

TEST(Gs1Interface, RefusalsSayWhyInOneCutLine) {
    const Parsed p = Parse("[01]09501101530004");
    EXPECT_EQ(p.status, KV_GS1_ERR_INVALID);
    EXPECT_EQ(p.error, "GS1 element [01]: the check digit is 4, it should be 3");
    // Cut to the capacity, NUL included, and nothing written past it.
    const Parsed cut = Parse("[01]09501101530004", KV_GS1_MAX_ELEMENT_STRING, 10);
    EXPECT_EQ(cut.status, KV_GS1_ERR_INVALID);
    EXPECT_EQ(cut.error, "GS1 eleme");
    // With no error buffer at all the refusal still comes back as the status.
    EXPECT_EQ(Parse("", 16, 0).status, KV_GS1_ERR_INVALID);
}

TEST(Gs1Interface, TooSmallABufferGetsTheLengthNeeded) {
    const std::string text = "[10]ABC[21]XYZ";  // "10ABC" GS "21XYZ": 11 bytes
    // One byte too small: the call must fail and still report the full 11.
    const Parsed small = Parse(text, 10);
    EXPECT_EQ(small.status, KV_GS1_ERR_SPACE);
    EXPECT_EQ(small.length, 11);
    const Parsed exact = Parse(text, 11);
    EXPECT_EQ(exact.status, KV_GS1_OK);
    EXPECT_EQ(exact.bytes, "10ABC\x1d" "21XYZ");
    // No buffer with capacity 0 is a question of space and not a wrong argument, so a host can ask
    // for the size first.
    EXPECT_EQ(Parse(text, 0).status, KV_GS1_ERR_SPACE);
}

TEST(Gs1Interface, ArgumentsRefused) {
    char out[16], error[16];
    LONG length = 0;
    const char* text = "[10]A";
    struct Case {
        const char* what;
        LONG status;
    };
    // Each call spoils one argument of an otherwise good one, so the status can have no other
    // cause. The calls run while the array is being filled.
    const Case cases[] = {
        {"no text", KvGs1Parse(nullptr, 5, out, 16, &length, error, 16)},
        {"negative length", KvGs1Parse(text, -1, out, 16, &length, error, 16)},
        {"no length", KvGs1Parse(text, 5, out, 16, nullptr, error, 16)},
        {"no buffer with a capacity", KvGs1Parse(text, 5, nullptr, 16, &length, error, 16)},
        {"negative capacity", KvGs1Parse(text, 5, out, -1, &length, error, 16)},
        {"no error buffer with a capacity", KvGs1Parse(text, 5, out, 16, &length, nullptr, 16)},
        {"human form: no string", KvGs1HumanForm(nullptr, 3, out, 16, &length)},
        {"human form: negative length", KvGs1HumanForm("10A", -3, out, 16, &length)},
        {"human form: no length", KvGs1HumanForm("10A", 3, out, 16, nullptr)},
        {"human form: no buffer with a capacity", KvGs1HumanForm("10A", 3, nullptr, 16, &length)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, KV_GS1_ERR_ARGUMENT) << c.what;
}

TEST(Gs1Interface, HumanFormBackFromTheElementString) {
    struct Case {
        std::string elementString;
        LONG status;
        std::string human;
    };
    // The refused ones are a separator with nothing after it, an element string the library does
    // not accept, and an empty string.
    const std::vector<Case> cases = {
        {"0109501101530003" "10AB-123\x1d" "21X", KV_GS1_OK, "(01)09501101530003(10)AB-123(21)X"},
        {"10A", KV_GS1_OK, "(10)A"},
        {"10A\x1d", KV_GS1_ERR_INVALID, ""},
        {"2612345", KV_GS1_ERR_INVALID, ""},
        {"", KV_GS1_ERR_INVALID, ""},
    };
    for (const Case& c : cases) {
        // Twice the element string's length always suffices.
        std::vector<char> out(2 * c.elementString.size() + 1);
        // Starts at -1 so that a success that fails to set the length can't pass for an empty
        // result.
        LONG length = -1;
        EXPECT_EQ(KvGs1HumanForm(c.elementString.data(), static_cast<LONG>(c.elementString.size()), out.data(),
                                 static_cast<LONG>(out.size()), &length),
                  c.status)
            << c.elementString;
        if (c.status == KV_GS1_OK) {
            EXPECT_EQ(std::string(out.data(), static_cast<size_t>(length)), c.human);
        }
    }
    // "(10)ABC" needs seven bytes and only four are offered, so the length must report the seven.
    char tiny[4];
    LONG length = 0;
    EXPECT_EQ(KvGs1HumanForm("10ABC", 5, tiny, sizeof tiny, &length), KV_GS1_ERR_SPACE);
    EXPECT_EQ(length, 7);
}

// The exact number is expected, so a change of the library's version has to be made here as well.
TEST(Gs1Interface, Version) { EXPECT_EQ(KvGs1GetVersion(), 0x00020018u); }

}  // namespace
