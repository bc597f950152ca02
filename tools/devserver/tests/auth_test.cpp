// Sign-in, registration, confirmation, reset and the error bodies, through real HTTP.

#include "crypto.h"
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

using testing::json;
using testing::ServerFixture;

namespace {

const std::string kPassword = "jelszo123";

// The defaults form a valid registration, so a test can spoil one argument and know that any
// refusal is due to that field.
json registration(const std::string &email, const std::string &name = "Teszt Elek",
                  const std::string &password = kPassword) {
    return {{"email", email},
            {"full_name", name},
            {"password", password},
            {"device_data",
             {{"platform", "linux"},
              {"model", "X"},
              {"os_version", "Debian"},
              {"app_version", "0.1.0+1"},
              {"device_id", "abc"}}},
            {"ip_address", "203.0.113.5"}};
}

// Reads the middle segment without checking the signature. For "aa.bbb.cc" the dots are at 2 and
// 6, so the payload starts at 3 and is 6 - 2 - 1 = 3 characters long. The token must contain both
// dots.
json claimsOf(const std::string &token) {
    auto first = token.find('.');
    auto second = token.find('.', first + 1);
    return json::parse(testing::base64UrlDecode(token.substr(first + 1, second - first - 1)));
}

// Keeps the signature but swaps the payload: the server must notice.
std::string withClaims(const std::string &token, const json &claims) {
    auto first = token.find('.');
    auto second = token.find('.', first + 1);
    // substr(second) starts at the second dot, so the separator and the old signature are carried
    // over unchanged behind the new payload.
    return token.substr(0, first) + "." + devserver::crypto::base64UrlEncode(claims.dump()) + token.substr(second);
}

} // namespace

TEST_CASE(auth_root_answers_and_unknown_routes_are_404) {
    ServerFixture f;
    auto root = f.get("/");
    CHECK_EQ(root.status, 200);
    // Paths must match a route as a whole: a mere prefix such as "/auth" and a known route with
    // something appended are both unknown, and the 404 still has a JSON body with a detail text.
    for (const char *path : {"/nope", "/auth", "/auth/login/x", "/users/me/extra"}) {
        auto answer = f.get(path);
        CHECK_EQ(answer.status, 404);
        CHECK_EQ(answer.body.value("detail", ""), std::string("A kért erőforrás nem található."));
    }
}

// Follows one account from registration through the mailed link to the first sign-in, checking at
// each stage what the client may and may not do yet.
TEST_CASE(auth_register_confirm_and_sign_in) {
    ServerFixture f;
    auto reg = f.post("/auth/register", registration("anna@example.hu", "  Kiss Anna  "));
    CHECK_EQ(reg.status, 201);
    CHECK_EQ(reg.body.value("email", ""), std::string("anna@example.hu"));
    CHECK_EQ(reg.body.value("full_name", ""), std::string("Kiss Anna"));
    // Registration hands out no token, since the address has to be confirmed before anyone can
    // sign in.
    CHECK(!reg.body.contains("access_token"));

    // Not confirmed yet: the right password still does not sign in.
    auto early = f.post("/auth/login", {{"email", "anna@example.hu"}, {"password", kPassword}});
    // 403 is kept apart from the 401 for wrong credentials, so the client can tell the user to
    // open the mail instead of retyping the password.
    CHECK_EQ(early.status, 403);
    CHECK_EQ(early.body.value("detail", ""),
             std::string("Az email címed még nincs megerősítve. Nyisd meg a megerősítő levélben "
                         "kapott linket."));

    auto mails = f.outbox();
    REQUIRE(mails.size() == 1);
    const json &mail = mails[0];
    std::vector<std::string> keys;
    for (auto &[k, v] : mail.items()) keys.push_back(k);
    // The expected order is not alphabetical, so this fixes the order of the members in the outbox
    // as well as their names.
    CHECK((keys == std::vector<std::string>{"to", "subject", "body", "link"}));
    CHECK_EQ(mail.value("to", ""), std::string("anna@example.hu"));
    const std::string link = mail.value("link", "");
    // rfind with position 0 can only match at the start, which makes this a prefix test. The link
    // must carry the port this server really listens on, or it could not be opened.
    CHECK(link.rfind("http://127.0.0.1:" + std::to_string(f.port()) + "/auth/verify-email?token=", 0) == 0);
    CHECK(mail.value("body", "").find(link) != std::string::npos);
    // The same link also appears on the console, so a developer can confirm an account without
    // looking into the outbox.
    CHECK(f.console().find(link) != std::string::npos);

    auto opened = f.openLink(link);
    CHECK_EQ(opened.status, 200);
    // Only the beginning is compared, because a charset may follow the media type.
    CHECK(opened.header("Content-Type").find("text/html") == 0);
    CHECK(opened.raw.find("anna@example.hu") != std::string::npos);
    CHECK_EQ(f.openLink(link).status, 400); // one use only
    // A token that was never issued gets the same 400 as one already used.
    CHECK_EQ(f.get("/auth/verify-email?token=nonsense").status, 400);

    // The address is matched without regard to case.
    const std::string token = f.signIn("Anna@Example.hu", kPassword);
    auto me = f.get("/auth/me", token);
    CHECK_EQ(me.status, 200);
    std::vector<std::string> userKeys;
    for (auto &[k, v] : me.body.items()) userKeys.push_back(k);
    CHECK((userKeys ==
           std::vector<std::string>{"id", "email", "full_name", "avatar_url", "two_factor_enabled", "created_at"}));
    CHECK(me.body["id"].is_number_integer());
    CHECK_EQ(me.body.value("full_name", ""), std::string("Kiss Anna"));
    CHECK(me.body["avatar_url"].is_null());
    CHECK_EQ(me.body["two_factor_enabled"], json(false));
    // Times are sent in UTC with six fraction digits and a Z, even when the fraction is zero.
    CHECK_EQ(me.body.value("created_at", ""), std::string("2027-01-15T08:00:10.000000Z"));
}

TEST_CASE(auth_token_is_hs256_with_exp_and_session) {
    ServerFixture f([](devserver::Config &c) { c.tokenTtlSeconds = 3600; });
    f.createAccount("bela@example.hu", kPassword);
    const std::string token = f.signIn("bela@example.hu", kPassword);
    // Two dots mean three segments; the substr and claimsOf calls below depend on that shape.
    REQUIRE(std::count(token.begin(), token.end(), '.') == 2);
    json header = json::parse(testing::base64UrlDecode(token.substr(0, token.find('.'))));
    CHECK_EQ(header.value("alg", ""), std::string("HS256"));
    json claims = claimsOf(token);
    REQUIRE(claims["exp"].is_number_integer());
    // exp is the sign-in time plus the configured lifetime. The exact comparison works because the
    // test clock has not been advanced since the sign-in.
    CHECK_EQ(claims["exp"].get<std::int64_t>(), f.nowSeconds() + 3600);
    CHECK(claims["sid"].is_string());

    CHECK_EQ(f.get("/auth/me", token).status, 200);
    // After 3599 seconds one second is left and the token works. One more second makes the clock
    // equal to exp, and at that point the token is already refused.
    f.advance(3599);
    CHECK_EQ(f.get("/auth/me", token).status, 200);
    f.advance(1);
    auto expired = f.get("/auth/me", token);
    CHECK_EQ(expired.status, 401);
    CHECK_EQ(expired.body.value("detail", ""),
             std::string("A munkamenet lejárt vagy érvénytelen. Jelentkezz be újra."));
}

// Every case starts from a good token or imitates one, and changes one thing. All must end in a
// 401 with a JSON detail, not in an error from the parser or a successful answer.
TEST_CASE(auth_bad_tokens_are_401) {
    ServerFixture f;
    f.createAccount("cili@example.hu", kPassword);
    f.createAccount("dani@example.hu", kPassword);
    const std::string token = f.signIn("cili@example.hu", kPassword);
    json claims = claimsOf(token);

    // Both altered payloads are well formed, but the signature was computed over the original one,
    // so a changed subject or a later expiry no longer fits it.
    json otherUser = claims;
    otherUser["sub"] = "2";
    json longer = claims;
    longer["exp"] = claims["exp"].get<std::int64_t>() + 100000;
    // The claims are the genuine ones and the trailing dot leaves an empty third segment. The
    // header's "none" must not persuade the server to skip the signature check.
    const std::string unsignedToken = devserver::crypto::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
                                      devserver::crypto::base64UrlEncode(claims.dump()) + ".";

    // A token of another server (another key) for the same ids.
    ServerFixture other;
    other.createAccount("cili@example.hu", kPassword);
    // This token is complete and correctly signed, just with the key of the other fixture, so only
    // the check against this server's own key can refuse it.
    const std::string foreign = other.signIn("cili@example.hu", kPassword);

    const std::vector<std::pair<std::string, httplib::Headers>> cases = {
        {"no header", {}},
        {"not bearer", {{"Authorization", "Basic " + token}}},
        {"garbage", {{"Authorization", "Bearer abc"}}},
        {"two segments", {{"Authorization", "Bearer " + token.substr(0, token.rfind('.'))}}},
        {"other subject", {{"Authorization", "Bearer " + withClaims(token, otherUser)}}},
        {"longer expiry", {{"Authorization", "Bearer " + withClaims(token, longer)}}},
        {"alg none", {{"Authorization", "Bearer " + unsignedToken}}},
        {"foreign key", {{"Authorization", "Bearer " + foreign}}},
    };
    for (const auto &[name, headers] : cases) {
        auto answer = f.call("GET", "/auth/me", std::nullopt, {}, headers);
        if (answer.status != 401 || !answer.body.is_object() || !answer.body["detail"].is_string())
            testing::fail(__FILE__, __LINE__, "token case '" + name + "' answered " + std::to_string(answer.status));
    }
    // The untouched token still works, which shows that the refusals came from the changes and
    // that bad tokens did not harm the session.
    CHECK_EQ(f.get("/auth/me", token).status, 200);
}

TEST_CASE(auth_wrong_credentials) {
    ServerFixture f;
    f.createAccount("erik@example.hu", kPassword);
    auto wrong = f.post("/auth/login", {{"email", "erik@example.hu"}, {"password", "rossz-jelszo"}});
    auto unknown = f.post("/auth/login", {{"email", "senki@example.hu"}, {"password", kPassword}});
    // A wrong password and an unregistered address must look the same, in status and in text, so
    // the answer does not tell whether an account exists.
    for (const auto &answer : {wrong, unknown}) {
        CHECK_EQ(answer.status, 401);
        CHECK_EQ(answer.body.value("detail", ""), std::string("Hibás email vagy jelszó."));
        CHECK(!answer.body.contains("two_factor_required"));
    }
}

TEST_CASE(auth_register_taken_address_is_409) {
    ServerFixture f;
    CHECK_EQ(f.post("/auth/register", registration("feri@example.hu")).status, 201);
    // The address is compared after trimming and without regard to case, so all three spellings
    // meet the account created above.
    for (const char *again : {"feri@example.hu", "FERI@example.HU", "  feri@example.hu "}) {
        auto answer = f.post("/auth/register", registration(again));
        CHECK_EQ(answer.status, 409);
        CHECK_EQ(answer.body.value("detail", ""), std::string("Ezzel az email címmel már regisztráltak."));
        CHECK(answer.body["errors"].is_object() && answer.body["errors"]["email"].is_string());
    }
    // Only the first registration sent a mail; the refused ones must not write to the address
    // again.
    CHECK_EQ(f.outbox().size(), std::size_t(1));
}

TEST_CASE(auth_invalid_fields_are_422) {
    ServerFixture f;
    // Each row names the one field at fault and the exact text the user sees, and the loop looks
    // for that text in both forms the error body offers.
    struct Row {
        std::string path;
        json body;
        std::string field;
        std::string message;
    };
    // An empty password gets the "missing" text, not the length one, and null counts as missing
    // too. "1234567" is one character under the minimum, and a number for the email has its own
    // message about the type.
    const std::vector<Row> rows = {
        {"/auth/register", registration(""), "email", "Add meg az email címed."},
        {"/auth/register", registration("nem-email"), "email", "Érvénytelen email cím."},
        {"/auth/register", registration("a@b.c"), "email", "Érvénytelen email cím."},
        {"/auth/register", registration("árvíztűrő@example.hu"), "email", "Érvénytelen email cím."},
        {"/auth/register", registration("g@example.hu", "   "), "full_name", "A név kötelező."},
        {"/auth/register", registration("g@example.hu", "G", "1234567"), "password", "Legalább 8 karakter szükséges."},
        {"/auth/register", registration("g@example.hu", "G", ""), "password", "Add meg a jelszót."},
        {"/auth/register",
         {{"email", 42}, {"full_name", "G"}, {"password", kPassword}},
         "email",
         "Szöveges értéket vártunk."},
        {"/auth/login", {{"password", kPassword}}, "email", "Add meg az email címed."},
        {"/auth/login", {{"email", "g@example.hu"}, {"password", nullptr}}, "password", "Add meg a jelszót."},
        {"/auth/forgot-password", json::object(), "email", "Add meg az email címed."},
        {"/auth/forgot-password", {{"email", "x@y"}}, "email", "Érvénytelen email cím."},
    };
    for (const auto &row : rows) {
        auto answer = f.post(row.path, row.body);
        const std::string label = row.path + " " + row.body.dump();
        if (answer.status != 422) {
            testing::fail(__FILE__, __LINE__, label + " answered " + std::to_string(answer.status));
            // The checks below expect the body of a 422; with another status they would only add
            // misleading follow-up failures.
            continue;
        }
        const json &detail = answer.body["detail"];
        bool found = false;
        if (detail.is_array())
            for (const auto &item : detail)
                found = found || (item.value("msg", "") == row.message && item["loc"].is_array() &&
                                  item["loc"].back() == row.field);
        if (!found) testing::fail(__FILE__, __LINE__, label + " detail " + detail.dump());
        // errors repeats the message as a simple map from field to text, and both forms have to
        // agree.
        if (answer.body["errors"].value(row.field, "") != row.message)
            testing::fail(__FILE__, __LINE__, label + " errors " + answer.body["errors"].dump());
    }
    // An eight-character password of blanks is a password like any other.
    CHECK_EQ(f.post("/auth/register", registration("h@example.hu", "H", "        ")).status, 201);
    // The one mail belongs to the accepted registration just above; none of the rows in the table
    // may have sent any.
    CHECK_EQ(f.outbox().size(), std::size_t(1));
}

TEST_CASE(auth_bodies_not_json_are_400_and_oversized_413) {
    ServerFixture f;
    f.createAccount("gabi@example.hu", kPassword);
    const std::string token = f.signIn("gabi@example.hu", kPassword);
    // Every row sends a valid token, so the routes that need a sign-in get as far as the body
    // check instead of answering 401.
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    struct Row {
        std::string method, path, body;
        int status;
    };
    // An array and a bare string are valid JSON but not objects, so they get the same 400 as
    // broken text. The last row is a well-formed object of 71692 bytes that is refused for its
    // size alone.
    const std::vector<Row> rows = {
        {"POST", "/auth/login", "{\"email\":", 400},
        {"POST", "/auth/login", "email=a@b.hu", 400},
        {"POST", "/auth/login", "[1,2]", 400},
        {"POST", "/auth/login", "\"text\"", 400},
        {"POST", "/auth/register", "nope", 400},
        {"POST", "/auth/forgot-password", "{]", 400},
        {"PATCH", "/users/me", "{", 400},
        {"POST", "/auth/change-password", "[]", 400},
        {"POST", "/auth/2fa/enable", "x", 400},
        {"POST", "/auth/login", "{\"email\":\"" + std::string(70 * 1024, 'a') + "\"}", 413},
    };
    for (const auto &row : rows) {
        auto answer = testing::request("127.0.0.1", f.port(), row.method, row.path, row.body, auth);
        if (answer.status != row.status || !answer.body.is_object() || !answer.body["detail"].is_string())
            testing::fail(__FILE__, __LINE__,
                          row.method + " " + row.path + " answered " + std::to_string(answer.status) + " " +
                              answer.raw);
    }
    // A body of nothing but blanks would not parse as JSON either, so 413 here shows that the size
    // is judged before the content.
    auto big = testing::request("127.0.0.1", f.port(), "POST", "/auth/login", std::string(100 * 1024, ' '));
    CHECK_EQ(big.status, 413);
    CHECK_EQ(big.body.value("detail", ""), std::string("A kérés törzse túl nagy."));
    // The server keeps answering afterwards.
    CHECK_EQ(f.get("/auth/me", token).status, 200);
}

// The counter belongs to an address, holds failures from the last 15 minutes and is cleared by a
// success. The two accounts are used in turn to show each of these separately.
TEST_CASE(auth_rate_limit_after_ten_failures) {
    ServerFixture f;
    f.createAccount("hedi@example.hu", kPassword);
    f.createAccount("ivan@example.hu", kPassword);
    auto attempt = [&](const std::string &email, const std::string &password) {
        return f.post("/auth/login", {{"email", email}, {"password", password}});
    };
    for (int i = 0; i < 10; ++i) {
        // Case differences do not open a second counter.
        auto answer = attempt(i % 2 ? "HEDI@example.hu" : "hedi@example.hu", "rossz-jelszo");
        CHECK_EQ(answer.status, 401);
    }
    // The right password is refused as well once ten failures are recorded; otherwise the limit
    // would not stop a lucky eleventh try.
    auto blocked = attempt("hedi@example.hu", kPassword);
    CHECK_EQ(blocked.status, 429);
    CHECK_EQ(blocked.body.value("detail", ""),
             std::string("Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később."));
    CHECK(!blocked.header("Retry-After").empty());
    // Another address is not affected.
    CHECK_EQ(attempt("ivan@example.hu", kPassword).status, 200);

    // 14 minutes 59 seconds are 899 seconds, one short of the window. The 2 seconds added next
    // make 901, so all ten failures are too old to count.
    f.advance(14 * 60 + 59);
    CHECK_EQ(attempt("hedi@example.hu", kPassword).status, 429);
    f.advance(2); // the first failures leave the 15-minute window
    CHECK_EQ(attempt("hedi@example.hu", kPassword).status, 200);

    // A success resets the count: nine failures, a success, nine more stay below the limit.
    for (int i = 0; i < 9; ++i) CHECK_EQ(attempt("ivan@example.hu", "rossz").status, 401);
    CHECK_EQ(attempt("ivan@example.hu", kPassword).status, 200);
    // Without the reset these would be failures ten to eighteen, and 429 would appear during this
    // loop.
    for (int i = 0; i < 9; ++i) CHECK_EQ(attempt("ivan@example.hu", "rossz").status, 401);
    CHECK_EQ(attempt("ivan@example.hu", kPassword).status, 200);
    // Ten failures in a row after the last success reach the limit, so the reset lowers the count
    // but does not exempt the account.
    for (int i = 0; i < 10; ++i) CHECK_EQ(attempt("ivan@example.hu", "rossz").status, 401);
    CHECK_EQ(attempt("ivan@example.hu", kPassword).status, 429);

    // Unknown addresses are limited too, so guessing cannot tell them apart.
    for (int i = 0; i < 10; ++i) CHECK_EQ(attempt("nincs@example.hu", "rossz").status, 401);
    CHECK_EQ(attempt("nincs@example.hu", "rossz").status, 429);
}

// Reading the count and recording an attempt must not be separable. If parallel requests could all
// see a count below ten before any failure was recorded, more than ten would get their password
// checked.
TEST_CASE(auth_rate_limit_holds_under_parallel_guesses) {
    ServerFixture f;
    f.createAccount("jozsi@example.hu", kPassword);
    std::atomic<int> unauthorized{0}, limited{0}, other{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 24; ++t)
        threads.emplace_back([&] {
            auto answer = f.post("/auth/login", {{"email", "jozsi@example.hu"}, {"password", "rossz"}});
            if (answer.status == 401)
                ++unauthorized;
            else if (answer.status == 429)
                ++limited;
            else
                ++other;
        });
    for (auto &t : threads) t.join();
    // Exactly 10 of the 24 attempts get a verdict on the password and the other 14 are turned
    // away, whichever threads come first.
    CHECK_EQ(unauthorized.load(), 10);
    CHECK_EQ(limited.load(), 14);
    CHECK_EQ(other.load(), 0);
}

TEST_CASE(auth_forgot_password_and_reset_page) {
    ServerFixture f;
    f.createAccount("kati@example.hu", kPassword);
    const std::size_t before = f.outbox().size();
    auto unknown = f.post("/auth/forgot-password", {{"email", "senki@example.hu"}});
    auto known = f.post("/auth/forgot-password", {{"email", " kati@example.hu "}});
    CHECK_EQ(unknown.status, 200);
    CHECK_EQ(known.status, 200);
    CHECK_EQ(unknown.raw, known.raw); // alike either way
    auto mails = f.outbox();
    // Two requests, but one mail: the unregistered address gets the same answer and nothing is
    // sent.
    REQUIRE(mails.size() == before + 1);
    CHECK_EQ(mails.back().value("to", ""), std::string("kati@example.hu"));
    const std::string link = mails.back().value("link", "");
    REQUIRE(link.find("/auth/reset-password?token=") != std::string::npos);
    // The 6 is the length of "token=", so the rest of the link is the bare token that the form has
    // to send back.
    const std::string token = link.substr(link.find("token=") + 6);

    // Opening this link only shows the form and does not use it up, unlike the confirmation link;
    // the submissions below still need the token.
    auto form = f.openLink(link);
    CHECK_EQ(form.status, 200);
    CHECK(form.raw.find("<form method=\"post\"") != std::string::npos);
    CHECK(form.raw.find("value=\"" + token + "\"") != std::string::npos);
    // An unknown token is not echoed into the page.
    auto forged = f.get("/auth/reset-password?token=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
    CHECK_EQ(forged.status, 400);
    CHECK(forged.raw.find("<script>") == std::string::npos);

    // The body is a URL-encoded form, so callers must pass passwords already encoded.
    auto submit = [&](const std::string &password, const std::string &confirm) {
        return testing::request("127.0.0.1", f.port(), "POST", "/auth/reset-password",
                                "token=" + token + "&password=" + password + "&password_confirm=" + confirm, {},
                                "application/x-www-form-urlencoded");
    };
    // A mismatch and a password that is too short both get 422 and leave the link usable, so the
    // user can correct the form and send it again.
    auto mismatch = submit("ujjelszo99", "ujjelszo98");
    CHECK_EQ(mismatch.status, 422);
    CHECK(mismatch.raw.find("A két jelszó nem egyezik.") != std::string::npos);
    CHECK_EQ(submit("rovid", "rovid").status, 422);
    // In form encoding "+" stands for a blank and %26 for "&". The sign-in at the end uses the
    // decoded text, so a server that stored the raw form would fail there.
    auto done = submit("uj+jelszo%2699", "uj+jelszo%2699"); // "uj jelszo&99"
    CHECK_EQ(done.status, 200);
    CHECK(done.raw.find("Az új jelszavadat elmentettük.") != std::string::npos);
    CHECK_EQ(submit("masik123", "masik123").status, 400); // the link is used up

    CHECK_EQ(f.post("/auth/login", {{"email", "kati@example.hu"}, {"password", kPassword}}).status, 401);
    f.signIn("kati@example.hu", "uj jelszo&99");
}

TEST_CASE(auth_reset_link_expires_after_an_hour) {
    ServerFixture f;
    f.createAccount("lili@example.hu", kPassword);
    CHECK_EQ(f.post("/auth/forgot-password", {{"email", "lili@example.hu"}}).status, 200);
    const std::string link = f.lastLinkTo("lili@example.hu");
    // One second past the hour; even showing the form is refused then, not just submitting it.
    f.advance(3601);
    CHECK_EQ(f.openLink(link).status, 400);
}

TEST_CASE(auth_passwords_and_codes_are_not_stored_in_clear) {
    ServerFixture f;
    // An unusual value, so that finding it in the file could not be a coincidence.
    const std::string password = "EgyediJelszo-4711";
    f.createAccount("mari@example.hu", password);
    const std::string token = f.signIn("mari@example.hu", password);
    std::ifstream in(f.dbPath(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // In SQLite's write-ahead mode recent changes can sit in the -wal file before they reach the
    // main one, so both are searched. If there is no such file, the stream yields nothing and the
    // append adds nothing.
    std::ifstream wal(f.dbPath() + "-wal", std::ios::binary);
    file.append((std::istreambuf_iterator<char>(wal)), std::istreambuf_iterator<char>());
    // On an empty string both searches below would succeed without having looked at any data.
    CHECK(!file.empty());
    CHECK(file.find(password) == std::string::npos);
    CHECK(file.find(token) == std::string::npos);
}
