// Two-factor set-up, the sign-in rule, the code window and recovery codes.

#include "test_support.h"

#include <fstream>
#include <iterator>
#include <set>

using testing::json;
using testing::ServerFixture;

namespace {

// Drives a test server's two-factor endpoints through HTTP-style calls and checks statuses, bodies
// and stored bytes. Each case builds its own ServerFixture and account and signs in for a token;
// enableTwoFactor then turns that token into a secret and recovery codes, which login and the
// disable calls use. Authenticator codes are computed on the test side from the secret and a step
// number, the server's seconds divided by 30, so codes for earlier or later steps need no waiting.
// The order matters: account, token, set-up, enable, and then second-factor checks.
const std::string kPassword = "jelszo123";

struct Enabled {
    std::string secret;
    std::vector<std::string> recoveryCodes;
};

// Needs a token whose account has two-factor off, because set-up answers 400 once it is on. The
// secret comes from the set-up answer and the recovery codes from the enable answer, so both are
// kept here for later steps.
Enabled enableTwoFactor(ServerFixture &f, const std::string &token) {
    auto setup = f.call("POST", "/auth/2fa/setup", std::nullopt, token);
    REQUIRE(setup.status == 200);
    const std::string secret = setup.body.value("secret", "");
    // Integer division gives the step: seconds 30 to 59 are step 1, second 60 starts step 2.
    const std::string code = testing::totpAt(secret, f.nowSeconds() / 30);
    auto enabled = f.post("/auth/2fa/enable", {{"code", code}}, token);
    REQUIRE(enabled.status == 200);
    REQUIRE(enabled.body["recovery_codes"].is_array());
    Enabled result{secret, {}};
    for (const auto &c : enabled.body["recovery_codes"]) result.recoveryCodes.push_back(c.get<std::string>());
    return result;
}

// Returns the answer unchecked, so callers can test refusals as well as successes.
testing::Answer login(ServerFixture &f, const std::string &email, json extra = json::object(),
                      const std::string &password = kPassword) {
    json body = {{"email", email}, {"password", password}};
    // Members of extra are written last, so one named email or password would replace the default.
    for (auto &[k, v] : extra.items()) body[k] = v;
    return f.post("/auth/login", body);
}

} // namespace

TEST_CASE(two_factor_setup_and_enable) {
    ServerFixture f;
    f.createAccount("wanda@example.hu", kPassword);
    const std::string token = f.signIn("wanda@example.hu", kPassword);

    // Enabling before a set-up has nothing to check against.
    CHECK_EQ(f.post("/auth/2fa/enable", {{"code", "123456"}}, token).status, 400);

    auto setup = f.call("POST", "/auth/2fa/setup", std::nullopt, token);
    REQUIRE(setup.status == 200);
    const std::string secret = setup.body.value("secret", "");
    const std::string uri = setup.body.value("otpauth_uri", "");
    CHECK_EQ(secret.size(), std::size_t(32));
    // The base32 alphabet without padding; at 5 bits a character, 32 characters carry 160 bits.
    CHECK(secret.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567") == std::string::npos);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    CHECK(uri.rfind("otpauth://totp/VeltrinCRM:wanda@example.hu?", 0) == 0);
    CHECK(uri.find("secret=" + secret) != std::string::npos);
    CHECK(uri.find("issuer=VeltrinCRM") != std::string::npos);
    CHECK(uri.find("digits=6") != std::string::npos && uri.find("period=30") != std::string::npos);
    // A second set-up replaces the secret; only the newest one counts.
    auto again = f.call("POST", "/auth/2fa/setup", std::nullopt, token);
    const std::string secret2 = again.body.value("secret", "");
    // If both secrets were equal, the last row below would send a good code and its expected 400
    // would be wrong.
    CHECK(secret2 != secret);

    const std::int64_t step = f.nowSeconds() / 30;
    struct Row {
        json code;
        int status;
    };
    // The first five rows have the wrong shape (length, letters, null, a number instead of a text)
    // and give 422. The last two are well-formed codes that do not match, one five steps ahead and
    // one from the replaced secret, and give 400.
    const std::vector<Row> rows = {{"12345", 422},
                                   {"1234567", 422},
                                   {"abcdef", 422},
                                   {nullptr, 422},
                                   {123456, 422},
                                   {testing::totpAt(secret2, step + 5), 400},
                                   {testing::totpAt(secret, step), 400}};
    for (const auto &row : rows) {
        auto answer = f.post("/auth/2fa/enable", {{"code", row.code}}, token);
        // In an object body without errors, the lookup yields null and contains gives false, so
        // the row fails with its own message.
        if (answer.status != row.status || !answer.body["errors"].contains("code"))
            testing::fail(__FILE__, __LINE__,
                          "code " + row.code.dump() + " answered " + std::to_string(answer.status) + " " + answer.raw);
    }
    CHECK_EQ(f.get("/auth/me", token).body["two_factor_enabled"], json(false));

    // Spaces around the code are tolerated, although the text sent is eight characters long.
    auto enabled = f.post("/auth/2fa/enable", {{"code", " " + testing::totpAt(secret2, step) + " "}}, token);
    CHECK_EQ(enabled.status, 200);
    const json &codes = enabled.body["recovery_codes"];
    REQUIRE(codes.is_array());
    CHECK_EQ(codes.size(), std::size_t(10));
    std::set<std::string> distinct;
    for (const auto &c : codes) {
        CHECK(c.is_string() && c.get<std::string>().size() >= 10);
        distinct.insert(c.get<std::string>());
    }
    // The set drops duplicates, so ten entries mean that all ten codes differ.
    CHECK_EQ(distinct.size(), std::size_t(10));
    CHECK_EQ(f.get("/auth/me", token).body["two_factor_enabled"], json(true));
    // While two-factor is on, neither a new set-up nor a second enable goes through, even with a
    // matching code.
    CHECK_EQ(f.call("POST", "/auth/2fa/setup", std::nullopt, token).status, 400);
    CHECK_EQ(f.post("/auth/2fa/enable", {{"code", testing::totpAt(secret2, step)}}, token).status, 400);

    // The recovery codes are kept only as hashes.
    std::ifstream in(f.dbPath(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // SQLite may still hold recent writes in the write-ahead log, so the main file alone could
    // miss them. If there is no log, nothing is appended.
    std::ifstream wal(f.dbPath() + "-wal", std::ios::binary);
    file.append((std::istreambuf_iterator<char>(wal)), std::istreambuf_iterator<char>());
    for (const auto &c : distinct) {
        // Searched for as well, since a code stored without its hyphen would escape the first
        // search.
        std::string bare = c;
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        CHECK(file.find(c) == std::string::npos);
        CHECK(file.find(bare) == std::string::npos);
    }
}

TEST_CASE(two_factor_sign_in_rule) {
    ServerFixture f;
    f.createAccount("xavi@example.hu", kPassword);
    const Enabled tf = enableTwoFactor(f, f.signIn("xavi@example.hu", kPassword));
    const std::int64_t step = f.nowSeconds() / 30;

    auto missing = login(f, "xavi@example.hu");
    CHECK_EQ(missing.status, 401);
    CHECK_EQ(missing.body["two_factor_required"], json(true));
    CHECK_EQ(missing.body.value("detail", ""),
             std::string("Add meg a hitelesítő alkalmazásban látható 6 jegyű kódot vagy egy "
                         "tartalék kódot."));
    // An empty code counts as a missing one.
    CHECK_EQ(login(f, "xavi@example.hu", {{"otp_code", ""}}).body["two_factor_required"], json(true));

    auto wrong = login(f, "xavi@example.hu", {{"otp_code", testing::totpAt(tf.secret, step + 3)}});
    CHECK_EQ(wrong.status, 401);
    CHECK_EQ(wrong.body["two_factor_required"], json(true));
    CHECK_EQ(wrong.body.value("detail", ""), std::string("Érvénytelen hitelesítő kód."));

    // A good code does not help a wrong password, and says nothing about two-factor.
    auto badPassword = login(f, "xavi@example.hu", {{"otp_code", testing::totpAt(tf.secret, step)}}, "rossz-jelszo");
    CHECK_EQ(badPassword.status, 401);
    CHECK_EQ(badPassword.body.value("detail", ""), std::string("Hibás email vagy jelszó."));
    CHECK(!badPassword.body.contains("two_factor_required"));

    // The same code went with the wrong password above, so that refusal must not have used it up.
    auto good = login(f, "xavi@example.hu", {{"otp_code", testing::totpAt(tf.secret, step)}});
    CHECK_EQ(good.status, 200);
    CHECK(good.body["access_token"].is_string());
}

TEST_CASE(two_factor_recovery_codes_work_once) {
    ServerFixture f;
    f.createAccount("yoda@example.hu", kPassword);
    const Enabled tf = enableTwoFactor(f, f.signIn("yoda@example.hu", kPassword));
    REQUIRE(tf.recoveryCodes.size() == 10);

    CHECK_EQ(login(f, "yoda@example.hu", {{"recovery_code", tf.recoveryCodes[0]}}).status, 200);
    auto reused = login(f, "yoda@example.hu", {{"recovery_code", tf.recoveryCodes[0]}});
    CHECK_EQ(reused.status, 401);
    CHECK_EQ(reused.body["two_factor_required"], json(true));
    // Typed in capitals and without the hyphen it is still the same code.
    std::string typed = tf.recoveryCodes[1];
    typed.erase(std::remove(typed.begin(), typed.end(), '-'), typed.end());
    // The cast matters because toupper is undefined for negative char values.
    for (auto &c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CHECK_EQ(login(f, "yoda@example.hu", {{"recovery_code", typed}}).status, 200);
    // Spending the code in its typed form also spends the hyphenated form.
    CHECK_EQ(login(f, "yoda@example.hu", {{"recovery_code", tf.recoveryCodes[1]}}).status, 401);
    CHECK_EQ(login(f, "yoda@example.hu", {{"recovery_code", "aaaaa-bbbbb"}}).status, 401);
    // A recovery code given as the authenticator code is not accepted there.
    CHECK_EQ(login(f, "yoda@example.hu", {{"otp_code", tf.recoveryCodes[2]}}).status, 401);
    // Succeeds because the refusal in the wrong field did not spend the code.
    CHECK_EQ(login(f, "yoda@example.hu", {{"recovery_code", tf.recoveryCodes[2]}}).status, 200);
}

TEST_CASE(two_factor_code_window_edges) {
    ServerFixture f;
    f.createAccount("zita@example.hu", kPassword);
    const Enabled tf = enableTwoFactor(f, f.signIn("zita@example.hu", kPassword));
    // A fixed step puts the clock exactly where each row wants it: 60,000,100 * 30 =
    // 1,800,003,000.
    const std::int64_t step = 60'000'100;
    struct Row {
        int secondInStep;
        int offset;
        bool accepted;
    };
    // Both ends of a step must accept the same three codes: previous, current and next. At second
    // 29 the clock reads 1,800,003,029, which still divides to step 60,000,100.
    const std::vector<Row> rows = {
        {0, -2, false},  {0, -1, true},  {0, 0, true},  {0, 1, true},  {0, 2, false},
        {29, -2, false}, {29, -1, true}, {29, 0, true}, {29, 1, true}, {29, 2, false},
    };
    for (const auto &row : rows) {
        f.setNowSeconds(step * 30 + row.secondInStep);
        auto answer = login(f, "zita@example.hu", {{"otp_code", testing::totpAt(tf.secret, step + row.offset)}});
        if ((answer.status == 200) != row.accepted)
            testing::fail(__FILE__, __LINE__,
                          "second " + std::to_string(row.secondInStep) + ", step offset " + std::to_string(row.offset) +
                              " answered " + std::to_string(answer.status));
    }
    // One second later the oldest accepted step falls out of the window.
    f.setNowSeconds((step + 1) * 30);
    CHECK_EQ(login(f, "zita@example.hu", {{"otp_code", testing::totpAt(tf.secret, step - 1)}}).status, 401);
}

TEST_CASE(two_factor_disable) {
    ServerFixture f;
    f.createAccount("adel@example.hu", kPassword);
    const std::string token = f.signIn("adel@example.hu", kPassword);
    CHECK_EQ(f.post("/auth/2fa/disable", {{"code", "123456"}}, token).status, 400); // not on yet
    const Enabled tf = enableTwoFactor(f, token);
    const std::int64_t step = f.nowSeconds() / 30;

    // A missing code is a malformed request, 422, while a well-formed wrong one gives 400.
    CHECK_EQ(f.post("/auth/2fa/disable", json::object(), token).status, 422);
    auto wrong = f.post("/auth/2fa/disable", {{"code", testing::totpAt(tf.secret, step + 4)}}, token);
    CHECK_EQ(wrong.status, 400);
    CHECK_EQ(wrong.body.value("detail", ""), std::string("Érvénytelen kód."));
    CHECK_EQ(f.get("/auth/me", token).body["two_factor_enabled"], json(true));
    // Without a token even the right code is refused, and two-factor must stay on for the next
    // call to succeed.
    CHECK_EQ(f.post("/auth/2fa/disable", {{"code", testing::totpAt(tf.secret, step)}}).status, 401);

    auto off = f.post("/auth/2fa/disable", {{"code", testing::totpAt(tf.secret, step)}}, token);
    CHECK_EQ(off.status, 200);
    CHECK_EQ(f.get("/auth/me", token).body["two_factor_enabled"], json(false));
    CHECK_EQ(login(f, "adel@example.hu").status, 200);
    // The old recovery codes are gone with it.
    const Enabled second = enableTwoFactor(f, token);
    CHECK(second.secret != tf.secret);
    // This code was never spent, so its refusal shows that disabling discarded it.
    CHECK_EQ(login(f, "adel@example.hu", {{"recovery_code", tf.recoveryCodes[3]}}).status, 401);

    // Without the authenticator, a recovery code switches it off.
    auto byRecovery = f.post("/auth/2fa/disable", {{"code", second.recoveryCodes[0]}}, token);
    // Here the code field also takes a recovery code, whereas sign-in refuses one sent as
    // otp_code.
    CHECK_EQ(byRecovery.status, 200);
    CHECK_EQ(f.get("/auth/me", token).body["two_factor_enabled"], json(false));
}
