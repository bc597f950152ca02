// Building blocks checked against published vectors and against tampering.

#include "crypto.h"
#include "server.h"
#include "test_support.h"

using namespace devserver;

TEST_CASE(crypto_hotp_rfc4226_vectors) {
    const std::string key = "12345678901234567890";
    const char *expected[] = {"755224", "287082", "359152", "969429", "338314",
                              "254676", "287922", "162583", "399871", "520489"};
    for (std::uint64_t counter = 0; counter < 10; ++counter) {
        CHECK_EQ(crypto::hotp(key, counter), std::string(expected[counter]));
        CHECK_EQ(testing::totpAt(crypto::base32Encode(key), static_cast<std::int64_t>(counter)),
                 std::string(expected[counter]));
    }
}

TEST_CASE(crypto_totp_rfc6238_vectors) {
    // The SHA-1 rows of RFC 6238, last six digits of the eight-digit values.
    struct Row {
        std::int64_t time;
        const char *code;
    };
    const Row rows[] = {{59, "287082"},         {1111111109, "081804"}, {1111111111, "050471"},
                        {1234567890, "005924"}, {2000000000, "279037"}, {20000000000, "353130"}};
    const std::string key = "12345678901234567890";
    for (const auto &row : rows) {
        CHECK(crypto::totpMatches(key, row.code, row.time));
        // One step of drift either way, never two.
        CHECK(crypto::totpMatches(key, row.code, row.time + 30));
        CHECK(crypto::totpMatches(key, row.code, row.time - 30));
        CHECK(!crypto::totpMatches(key, row.code, row.time + 60));
        CHECK(!crypto::totpMatches(key, row.code, row.time - 60));
    }
    CHECK(!crypto::totpMatches(key, "28708", 59));
    CHECK(!crypto::totpMatches(key, "2870820", 59));
}

TEST_CASE(crypto_encodings_round_trip_and_reject_garbage) {
    for (std::size_t n = 0; n < 40; ++n) {
        const std::string bytes = crypto::randomBytes(n);
        CHECK_EQ(crypto::base64UrlDecode(crypto::base64UrlEncode(bytes)).value_or("<none>"), bytes);
        CHECK_EQ(crypto::base32Decode(crypto::base32Encode(bytes)).value_or("<none>"), bytes);
        CHECK_EQ(crypto::fromHex(crypto::toHex(bytes)).value_or("<none>"), bytes);
    }
    CHECK_EQ(crypto::base32Encode("foobar"), std::string("MZXW6YTBOI"));
    CHECK_EQ(crypto::base32Decode("mzxw 6ytb oi======").value_or(""), std::string("foobar"));
    CHECK(!crypto::base64UrlDecode("ab+c").has_value()); // standard alphabet is not the token form
    CHECK(!crypto::base64UrlDecode("abcde").has_value()); // a dangling sixth of a byte
    CHECK(!crypto::fromHex("abc").has_value());
    CHECK(!crypto::fromHex("zz").has_value());
    CHECK(crypto::randomBytes(32) != crypto::randomBytes(32));
}

TEST_CASE(crypto_password_hash_is_salted_and_checked) {
    const std::string a = crypto::hashPassword("correct horse", 1000);
    const std::string b = crypto::hashPassword("correct horse", 1000);
    CHECK(a != b);
    CHECK(a.rfind("pbkdf2_sha256$1000$", 0) == 0);
    CHECK(a.find("correct horse") == std::string::npos);
    CHECK(crypto::verifyPassword("correct horse", a));
    CHECK(crypto::verifyPassword("correct horse", b));
    CHECK(!crypto::verifyPassword("correct horsE", a));
    CHECK(!crypto::verifyPassword("", a));
    // A stored hash with a changed iteration count or hash must not verify.
    std::string fewer = a;
    fewer.replace(fewer.find("$1000$"), 6, "$999$");
    CHECK(!crypto::verifyPassword("correct horse", fewer));
    std::string flipped = a;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    CHECK(!crypto::verifyPassword("correct horse", flipped));
    CHECK(!crypto::verifyPassword("correct horse", "plain"));
    CHECK(!crypto::verifyPassword("correct horse", "pbkdf2_sha256$0$AAAA$AAAA"));
}

TEST_CASE(crypto_constant_time_equals) {
    CHECK(crypto::constantTimeEquals("abc", "abc"));
    CHECK(!crypto::constantTimeEquals("abc", "abd"));
    CHECK(!crypto::constantTimeEquals("abc", "abcd"));
    CHECK(crypto::constantTimeEquals("", ""));
}

TEST_CASE(loopback_addresses) {
    struct Row {
        const char *address;
        bool loopback;
    };
    const Row rows[] = {{"127.0.0.1", true},
                        {"127.10.20.30", true},
                        {"::1", true},
                        {"::ffff:127.0.0.1", true},
                        {"10.0.0.1", false},
                        {"192.168.1.20", false},
                        {"::ffff:10.0.0.1", false},
                        {"128.0.0.1", false},
                        {"fe80::1", false},
                        {"", false},
                        {"localhost", false},
                        {"127.0.0.1.example.org", false}};
    for (const auto &row : rows) {
        if (isLoopbackAddress(row.address) != row.loopback)
            testing::fail(__FILE__, __LINE__, std::string("isLoopbackAddress(") + row.address + ")");
    }
}
