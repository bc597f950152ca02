// Profile, password, e-mail change, sessions and restart, through real HTTP.

#include "test_support.h"

#include <sqlite3.h>

#include <set>
#include <thread>

using testing::json;
using testing::ServerFixture;

namespace {

// Nine characters, so it passes the minimum of eight that the password tests exercise; a shorter
// value here would make account creation fail in every test.
const std::string kPassword = "jelszo123";

// Only model and platform vary between callers. The fixed OS version matters too, because the
// device test compares it with what the session list reports.
httplib::Headers deviceHeaders(const std::string &model, const std::string &platform) {
    return {{"X-Device-Platform", platform},
            {"X-Device-Model", model},
            {"X-OS-Version", "Debian GNU/Linux 12 (bookworm)"},
            {"X-App-Version", "0.1.0+1"},
            {"X-Device-Id", "0123456789abcdef0123456789abcdef"}};
}

// Asking for the list is itself an authenticated call, so it moves the last activity of the
// session behind the token to the current test clock. Expected last_seen values have to allow for
// that. The REQUIRE keeps callers from indexing into an error object.
json sessionsOf(ServerFixture &f, const std::string &token) {
    auto answer = f.get("/auth/sessions", token);
    REQUIRE(answer.status == 200 && answer.body.is_array());
    return answer.body;
}

} // namespace

// One successful rename is followed by three refused ones, and the name is read back at the end to
// show that none of the refusals wrote anything.
TEST_CASE(account_update_name) {
    ServerFixture f;
    f.createAccount("nora@example.hu", kPassword, "Nóra");
    const std::string token = f.signIn("nora@example.hu", kPassword);
    auto updated = f.call("PATCH", "/users/me", json{{"full_name", "  Nagy Nóra "}}, token);
    CHECK_EQ(updated.status, 200);
    // Blanks around the name are trimmed before storing, so "  Nagy Nóra " comes back as "Nagy
    // Nóra". The PATCH answer carries the whole user, with the email untouched.
    CHECK_EQ(updated.body.value("full_name", ""), std::string("Nagy Nóra"));
    CHECK_EQ(updated.body.value("email", ""), std::string("nora@example.hu"));
    CHECK_EQ(f.get("/auth/me", token).body.value("full_name", ""), std::string("Nagy Nóra"));

    // The emptiness check has to run after trimming: three blanks become an empty name and get 422
    // with a message under the field, not a stored blank.
    auto blank = f.call("PATCH", "/users/me", json{{"full_name", "   "}}, token);
    CHECK_EQ(blank.status, 422);
    CHECK_EQ(blank.body["errors"].value("full_name", ""), std::string("A név kötelező."));
    // An empty object is refused as well, so a PATCH without full_name is not treated as a
    // successful change of nothing.
    CHECK_EQ(f.call("PATCH", "/users/me", json::object(), token).status, 422);
    CHECK_EQ(f.call("PATCH", "/users/me", json{{"full_name", "X"}}).status, 401);
    CHECK_EQ(f.get("/auth/me", token).body.value("full_name", ""), std::string("Nagy Nóra"));
}

// The refusals come first and use the same token, so the later success also shows that a failed
// attempt neither ends the session nor changes the password.
TEST_CASE(account_change_password) {
    ServerFixture f;
    f.createAccount("olga@example.hu", kPassword);
    const std::string token = f.signIn("olga@example.hu", kPassword);
    // A wrong present password is 400, not 401: the client must keep its session.
    auto wrong =
        f.post("/auth/change-password", {{"current_password", "rossz-jelszo"}, {"new_password", "ujjelszo1"}}, token);
    CHECK_EQ(wrong.status, 400);
    CHECK_EQ(wrong.body.value("detail", ""), std::string("A jelenlegi jelszó hibás."));
    CHECK_EQ(wrong.body["errors"].value("current_password", ""), std::string("A jelenlegi jelszó hibás."));
    // The present password is right here, so the 422 can only come from the new one: "rovid" has
    // five characters and eight are needed.
    auto shortNew =
        f.post("/auth/change-password", {{"current_password", kPassword}, {"new_password", "rovid"}}, token);
    CHECK_EQ(shortNew.status, 422);
    CHECK_EQ(shortNew.body["errors"].value("new_password", ""), std::string("Legalább 8 karakter szükséges."));
    // Correct passwords in the body do not replace the bearer token; without it the call is 401
    // and the password stays as it was, which the successful change below depends on.
    CHECK_EQ(f.post("/auth/change-password", {{"current_password", kPassword}, {"new_password", "ujjelszo1"}}).status,
             401);

    auto ok = f.post("/auth/change-password", {{"current_password", kPassword}, {"new_password", "ujjelszo1"}}, token);
    CHECK_EQ(ok.status, 200);
    // The session that made the change stays signed in. The two sign-ins after it show that the
    // old password stopped working and the new one took its place.
    CHECK_EQ(f.get("/auth/me", token).status, 200);
    CHECK_EQ(f.post("/auth/login", {{"email", "olga@example.hu"}, {"password", kPassword}}).status, 401);
    f.signIn("olga@example.hu", "ujjelszo1");
}

// The new address goes through two stages: a request that only sends a link, and the opening of
// that link, which switches the account. The checks between the two pin down that the first stage
// alone changes nothing.
TEST_CASE(account_change_email_takes_effect_on_confirmation) {
    ServerFixture f;
    f.createAccount("peti@example.hu", kPassword);
    f.createAccount("foglalt@example.hu", kPassword);
    const std::string token = f.signIn("peti@example.hu", kPassword);
    // Creating the accounts may already have put mails in the outbox, so the test compares against
    // this count instead of a fixed number.
    const std::size_t mailsBefore = f.outbox().size();

    struct Row {
        json body;
        int status;
        std::string field;
    };
    // Each row breaks one rule: wrong password 400, address of another account 409, own address in
    // other letter case 400, malformed address 422, missing password 422. The field name tells the
    // client which input to mark.
    const std::vector<Row> rows = {
        {{{"new_email", "uj@example.hu"}, {"current_password", "rossz-jelszo"}}, 400, "current_password"},
        {{{"new_email", "foglalt@example.hu"}, {"current_password", kPassword}}, 409, "new_email"},
        {{{"new_email", "PETI@example.hu"}, {"current_password", kPassword}}, 400, "new_email"},
        {{{"new_email", "nem email"}, {"current_password", kPassword}}, 422, "new_email"},
        {{{"new_email", "uj@example.hu"}}, 422, "current_password"},
    };
    for (const auto &row : rows) {
        auto answer = f.post("/auth/change-email", row.body, token);
        // If the answer has no "errors" member, operator[] yields null and contains() on null is
        // false, so a missing member is reported as a failure with the row's body in the message.
        if (answer.status != row.status || !answer.body["errors"].contains(row.field))
            testing::fail(__FILE__, __LINE__,
                          row.body.dump() + " answered " + std::to_string(answer.status) + " " + answer.raw);
    }
    // Refused requests must not send mail, otherwise a wrong password would still be enough to
    // have a message delivered to some address.
    CHECK_EQ(f.outbox().size(), mailsBefore);

    // The blanks around the address are trimmed; the lookup of the link below uses the bare form
    // and would find no mail if they had been kept.
    auto ok = f.post("/auth/change-email", {{"new_email", " uj@example.hu "}, {"current_password", kPassword}}, token);
    CHECK_EQ(ok.status, 200);
    // Nothing changes until the link is opened.
    CHECK_EQ(f.get("/auth/me", token).body.value("email", ""), std::string("peti@example.hu"));
    // The link goes to the new address, not the old one, so opening it shows that the new mailbox
    // can be read.
    const std::string link = f.lastLinkTo("uj@example.hu");
    REQUIRE(link.find("/auth/confirm-email?token=") != std::string::npos);
    // Before confirmation the new address is not a sign-in name yet, so even the right password
    // gets 401.
    CHECK_EQ(f.post("/auth/login", {{"email", "uj@example.hu"}, {"password", kPassword}}).status, 401);

    auto opened = f.openLink(link);
    CHECK_EQ(opened.status, 200);
    CHECK(opened.raw.find("uj@example.hu") != std::string::npos);
    // The token issued under the old address keeps working and now reports the new one: a session
    // belongs to the account, not to its address.
    CHECK_EQ(f.get("/auth/me", token).body.value("email", ""), std::string("uj@example.hu"));
    // A second opening of the same link is 400 because the first one used it up. After that the
    // old address no longer signs in and the new one does.
    CHECK_EQ(f.openLink(link).status, 400);
    CHECK_EQ(f.post("/auth/login", {{"email", "peti@example.hu"}, {"password", kPassword}}).status, 401);
    f.signIn("uj@example.hu", kPassword);
}

// An address that was free when the change was requested can be taken before the link is opened.
// Uniqueness therefore has to be checked again at confirmation; without that, two accounts would
// share one address.
TEST_CASE(account_change_email_link_loses_to_a_later_registration) {
    ServerFixture f;
    f.createAccount("rozi@example.hu", kPassword);
    const std::string token = f.signIn("rozi@example.hu", kPassword);
    CHECK_EQ(f.post("/auth/change-email", {{"new_email", "kesobb@example.hu"}, {"current_password", kPassword}}, token)
                 .status,
             200);
    const std::string link = f.lastLinkTo("kesobb@example.hu");
    f.createAccount("kesobb@example.hu", kPassword);
    // 409 tells this case apart from the 400 of a used link. The account keeps its old address and
    // its session goes on working.
    CHECK_EQ(f.openLink(link).status, 409);
    CHECK_EQ(f.get("/auth/me", token).body.value("email", ""), std::string("rozi@example.hu"));
}

// Three sign-ins of one account take their device data from different sources: request headers,
// the body's device_data, and nothing at all. The lists seen by different callers then show the
// stored values, the order and the activity times.
TEST_CASE(account_sessions_record_device_and_address) {
    ServerFixture f;
    f.createAccount("sanyi@example.hu", kPassword);
    const std::string laptop = f.signIn("sanyi@example.hu", kPassword, {{"ip_address", "198.51.100.7"}},
                                        deviceHeaders("ThinkPad X1", "linux"));
    // The clock moves between sign-ins so that each session has its own time. With equal times the
    // order of the sessions that are not current would not be determined.
    f.advance(60);
    // No headers: the body's device_data fills in; the "no address" marker falls back to the peer.
    const std::string desktop = f.signIn("sanyi@example.hu", kPassword,
                                         {{"device_data",
                                           {{"platform", "macos"},
                                            {"model", "MacBookPro18,3"},
                                            {"os_version", "macOS 14.1"},
                                            {"app_version", "0.1.0+1"},
                                            {"device_id", "ffff"}}},
                                          {"ip_address", "0.0.0.0"}});
    f.advance(60);
    const std::string bare = f.signIn("sanyi@example.hu", kPassword);

    json list = sessionsOf(f, laptop);
    // The indexes below rely on three entries: 0 is the caller (laptop), 1 the most recent other
    // sign-in (bare), 2 the older one (desktop).
    REQUIRE(list.size() == 3);
    std::vector<std::string> keys;
    // The expected names are not in alphabetical order, so this comparison also fixes the order in
    // which the server writes the members, not just which ones exist.
    for (auto &[k, v] : list[0].items()) keys.push_back(k);
    CHECK((keys == std::vector<std::string>{"id", "device", "platform", "os_version", "app_version", "ip_address",
                                            "created_at", "last_seen", "current"}));
    // The calling session comes first and is the only current one.
    CHECK_EQ(list[0]["current"], json(true));
    CHECK_EQ(list[0].value("device", ""), std::string("ThinkPad X1"));
    CHECK_EQ(list[0].value("platform", ""), std::string("linux"));
    CHECK_EQ(list[0].value("os_version", ""), std::string("Debian GNU/Linux 12 (bookworm)"));
    CHECK_EQ(list[0].value("ip_address", ""), std::string("198.51.100.7"));
    // The first sign-in happened at 08:00:10. Two steps of 60 seconds make 08:02:10, and listing
    // the sessions just now counted as this session's latest activity.
    CHECK_EQ(list[0].value("last_seen", ""), std::string("2027-01-15T08:02:10.000000Z"));
    int current = 0;
    for (const auto &s : list) {
        CHECK(s["current"].is_boolean());
        // A bool adds 0 or 1, so the sum is the number of sessions marked current; it must be
        // exactly one however many are listed.
        current += s["current"].get<bool>();
    }
    CHECK_EQ(current, 1);
    const json &mac = list[2];
    CHECK_EQ(mac.value("device", ""), std::string("MacBookPro18,3"));
    CHECK_EQ(mac.value("platform", ""), std::string("macos"));
    CHECK_EQ(mac.value("ip_address", ""), std::string("127.0.0.1"));
    // This token has not been used since it was issued one minute after the first, so 08:01:10
    // shows that signing in sets the first activity time.
    CHECK_EQ(mac.value("last_seen", ""), std::string("2027-01-15T08:01:10.000000Z"));
    // Nothing known about the device: null, so the client falls back to its own wording.
    CHECK(list[1]["device"].is_null());
    CHECK_EQ(list[1].value("platform", ""), std::string("unknown"));

    // Each call of a token moves its session's last activity.
    f.advance(300);
    // The 300 seconds bring the clock from 08:02:10 to 08:07:10, and this single call moves the
    // bare session to that time.
    CHECK_EQ(f.get("/auth/me", bare).status, 200);
    json again = sessionsOf(f, desktop);
    REQUIRE(again.size() == 3);
    // Asked with the desktop's token, the list puts that session first although it was last
    // before. The bare session follows, ahead of the laptop, whose last activity is still
    // 08:02:10.
    CHECK_EQ(again[0].value("device", ""), std::string("MacBookPro18,3"));
    CHECK_EQ(again[1].value("last_seen", ""), std::string("2027-01-15T08:07:10.000000Z"));
}

// An unknown device must be a real null, whichever way the client expresses it: the word
// "unknown", null members or a blank header. The match is on the whole value, so "Unknown Box 3"
// remains a model name.
TEST_CASE(account_sessions_unknown_device_answers_null) {
    ServerFixture f;
    f.createAccount("gizi@example.hu", kPassword);
    const json emptyRecord = {{"platform", nullptr},
                              {"model", nullptr},
                              {"os_version", nullptr},
                              {"app_version", nullptr},
                              {"device_id", nullptr}};
    struct Row {
        std::string label;
        httplib::Headers headers;
        json body;
        json device;
    };
    // The client sends "unknown" in every header when its device record is empty.
    const std::vector<Row> rows = {
        {"headers say unknown", deviceHeaders("unknown", "unknown"), {{"device_data", emptyRecord}}, nullptr},
        {"no headers, null device data", {}, {{"device_data", emptyRecord}}, nullptr},
        {"blank model header", deviceHeaders("   ", "linux"), json::object(), nullptr},
        {"model only looks alike", deviceHeaders("Unknown Box 3", "linux"), json::object(), "Unknown Box 3"},
        {"a real model", deviceHeaders("ThinkPad X1", "linux"), json::object(), "ThinkPad X1"},
    };
    for (const auto &row : rows) {
        // All rows sign in to the same account, so sessions pile up from row to row. Element 0 is
        // still the one under test because the caller's session is listed first.
        const std::string token = f.signIn("gizi@example.hu", kPassword, row.body, row.headers);
        json list = sessionsOf(f, token);
        REQUIRE(!list.empty() && list[0]["current"] == json(true));
        // contains() has to come first: operator[] on a missing member gives null, which would
        // equal the expected null and hide that "device" was left out.
        if (!list[0].contains("device") || list[0]["device"] != row.device)
            testing::fail(__FILE__, __LINE__, row.label + ": device " + list[0].dump());
    }
}

TEST_CASE(account_sessions_address_falls_back_to_the_peer) {
    ServerFixture f;
    f.createAccount("hanna@example.hu", kPassword);
    struct Row {
        std::string label;
        json body;
        std::string address;
    };
    const std::vector<Row> rows = {
        {"member absent", json::object(), "127.0.0.1"},
        {"null", {{"ip_address", nullptr}}, "127.0.0.1"},
        {"empty text", {{"ip_address", ""}}, "127.0.0.1"},
        {"blanks", {{"ip_address", "   "}}, "127.0.0.1"},
        {"no lookup succeeded", {{"ip_address", "0.0.0.0"}}, "127.0.0.1"},
        {"not a text", {{"ip_address", 42}}, "127.0.0.1"},
        {"looked up", {{"ip_address", "203.0.113.9"}}, "203.0.113.9"},
    };
    for (const auto &row : rows) {
        const std::string token = f.signIn("hanna@example.hu", kPassword, row.body);
        json list = sessionsOf(f, token);
        REQUIRE(!list.empty() && list[0]["current"] == json(true));
        // The default "?" matches no expected address, so a session without the member fails the
        // row instead of passing by accident.
        if (list[0].value("ip_address", "?") != row.address)
            testing::fail(__FILE__, __LINE__, row.label + ": " + list[0].dump());
    }
}

TEST_CASE(account_sessions_list_leaves_out_expired_sign_ins) {
    // A lifetime of one hour keeps the arithmetic small: the first token ends at +3600 and the
    // second, issued at +1800, at +5400.
    ServerFixture f([](devserver::Config &c) { c.tokenTtlSeconds = 3600; });
    f.createAccount("ildi@example.hu", kPassword);
    const std::int64_t start = f.nowSeconds();
    const std::string first = f.signIn("ildi@example.hu", kPassword);
    f.advance(1800);
    const std::string second = f.signIn("ildi@example.hu", kPassword);
    struct Row {
        std::int64_t secondsAfterFirst;
        std::size_t listed;
        int firstTokenStatus;
    };
    // The list ends a session exactly when its token stops being accepted.
    const std::vector<Row> rows = {{1800, 2, 200}, {3599, 2, 200}, {3600, 1, 401}, {5399, 1, 401}};
    for (const auto &row : rows) {
        f.setNowSeconds(start + row.secondsAfterFirst);
        const json list = sessionsOf(f, second);
        // This call counts as activity of the first session, yet it still ends at +3600: the
        // lifetime runs from sign-in and use does not extend it.
        const int status = f.get("/auth/me", first).status;
        if (list.size() != row.listed || status != row.firstTokenStatus)
            testing::fail(__FILE__, __LINE__,
                          "at +" + std::to_string(row.secondsAfterFirst) + "s: listed " + std::to_string(list.size()) +
                              ", first token " + std::to_string(status));
    }
    CHECK_EQ(sessionsOf(f, second)[0]["current"], json(true));
}

// Removing the column from a live database imitates the older layout. After the restart the server
// must open it, accept the token issued before and list that session beside new ones.
TEST_CASE(account_sessions_of_an_older_database_survive) {
    ServerFixture f;
    f.createAccount("jusztina@example.hu", kPassword);
    const std::string token = f.signIn("jusztina@example.hu", kPassword);
    // A database from before sessions kept their expiry.
    sqlite3 *db = nullptr;
    REQUIRE(sqlite3_open(f.dbPath().c_str(), &db) == SQLITE_OK);
    const int dropped = sqlite3_exec(db, "ALTER TABLE sessions DROP COLUMN expires_at", nullptr, nullptr, nullptr);
    // The handle is closed before the result is judged, so neither a failing REQUIRE nor the
    // restart below finds this second connection still open.
    sqlite3_close(db);
    REQUIRE(dropped == SQLITE_OK);

    f.restart();
    CHECK_EQ(f.get("/auth/me", token).status, 200);
    CHECK_EQ(sessionsOf(f, token).size(), std::size_t(1));
    // A fresh sign-in has to write its session into the upgraded table, next to the older row,
    // which must not be dropped or hidden.
    const std::string later = f.signIn("jusztina@example.hu", kPassword);
    CHECK_EQ(sessionsOf(f, later).size(), std::size_t(2));
}

TEST_CASE(account_revoked_session_loses_access) {
    ServerFixture f;
    f.createAccount("tomi@example.hu", kPassword);
    f.createAccount("ubul@example.hu", kPassword);
    const std::string a = f.signIn("tomi@example.hu", kPassword);
    const std::string b = f.signIn("tomi@example.hu", kPassword);
    const std::string stranger = f.signIn("ubul@example.hu", kPassword);
    std::string idOfB, idOfStranger;
    // The account has two sessions, so the one belonging to b is recognised by asking with b's own
    // token and taking the entry marked current. The other account has a single session and needs
    // no such filter.
    for (const auto &s : sessionsOf(f, b))
        if (s["current"].get<bool>()) idOfB = s["id"];
    for (const auto &s : sessionsOf(f, stranger)) idOfStranger = s["id"];
    REQUIRE(!idOfB.empty() && !idOfStranger.empty());

    // Another account's session is not ours to end, and stays usable.
    CHECK_EQ(f.call("DELETE", "/auth/sessions/" + idOfStranger, std::nullopt, a).status, 404);
    CHECK_EQ(f.get("/auth/me", stranger).status, 200);

    // Ending a session takes effect at once: the token's signature and expiry are still good, but
    // its next call gets 401 because the session is gone.
    auto revoked = f.call("DELETE", "/auth/sessions/" + idOfB, std::nullopt, a);
    CHECK_EQ(revoked.status, 200);
    auto after = f.get("/auth/me", b);
    CHECK_EQ(after.status, 401);
    CHECK_EQ(f.get("/auth/sessions", b).status, 401);
    CHECK_EQ(f.get("/auth/me", a).status, 200);
    CHECK_EQ(sessionsOf(f, a).size(), std::size_t(1));

    // Repeating the call is 404, the same status as for another account's session or an id that
    // never existed, so the answer does not reveal which ids are in use.
    auto again = f.call("DELETE", "/auth/sessions/" + idOfB, std::nullopt, a);
    CHECK_EQ(again.status, 404);
    CHECK_EQ(again.body.value("detail", ""), std::string("A munkamenet nem található."));
    CHECK_EQ(f.call("DELETE", "/auth/sessions/nincs-ilyen", std::nullopt, a).status, 404);
    // %2F decodes to a slash. An id containing one must end as a plain 404 and not be taken for
    // some other path.
    CHECK_EQ(f.call("DELETE", "/auth/sessions/a%2Fb", std::nullopt, a).status, 404);
    // Without a token the answer is 401 even for an id that exists.
    CHECK_EQ(f.call("DELETE", "/auth/sessions/" + idOfStranger).status, 401);
}

TEST_CASE(account_revoke_others_keeps_only_the_caller) {
    ServerFixture f;
    f.createAccount("vera@example.hu", kPassword);
    f.createAccount("zoli@example.hu", kPassword);
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i) tokens.push_back(f.signIn("vera@example.hu", kPassword));
    const std::string other = f.signIn("zoli@example.hu", kPassword);

    // The caller is the second of the four sign-ins, so an implementation that merely kept the
    // first or the newest session would fail here.
    auto answer = f.call("POST", "/auth/sessions/revoke-others", std::nullopt, tokens[1]);
    CHECK_EQ(answer.status, 200);
    // 4 sessions less the caller's make 3; counting the other account's session would give 4. The
    // default -1 cannot be mistaken for a real count.
    CHECK_EQ(answer.body.value("revoked", -1), 3);
    for (std::size_t i = 0; i < tokens.size(); ++i) CHECK_EQ(f.get("/auth/me", tokens[i]).status, i == 1 ? 200 : 401);
    json list = sessionsOf(f, tokens[1]);
    CHECK_EQ(list.size(), std::size_t(1));
    CHECK_EQ(list[0]["current"], json(true));
    CHECK_EQ(f.get("/auth/me", other).status, 200);
    // A token whose session has been ended can no longer end others, including the one that
    // survived.
    CHECK_EQ(f.call("POST", "/auth/sessions/revoke-others", std::nullopt, tokens[0]).status, 401);
}

// Everything checked after the restart has to come from what was kept on disk: the changed name,
// the session with its address, the password and the claim on the email address.
TEST_CASE(account_data_survives_restart) {
    ServerFixture f;
    f.createAccount("xenia@example.hu", kPassword, "Xénia");
    const std::string token = f.signIn("xenia@example.hu", kPassword, {{"ip_address", "192.0.2.1"}});
    CHECK_EQ(f.call("PATCH", "/users/me", json{{"full_name", "Xénia Kovács"}}, token).status, 200);
    const std::size_t mails = f.outbox().size();

    f.restart();
    // The signing key was kept, so the token issued before still works.
    auto me = f.get("/auth/me", token);
    CHECK_EQ(me.status, 200);
    CHECK_EQ(me.body.value("full_name", ""), std::string("Xénia Kovács"));
    json list = sessionsOf(f, token);
    REQUIRE(list.size() == 1);
    CHECK_EQ(list[0].value("ip_address", ""), std::string("192.0.2.1"));
    // Starting up again must neither send mails a second time nor lose the earlier ones.
    CHECK_EQ(f.outbox().size(), mails);
    f.signIn("xenia@example.hu", kPassword);
    CHECK_EQ(
        f.post("/auth/register", {{"email", "xenia@example.hu"}, {"full_name", "X"}, {"password", kPassword}}).status,
        409);
}

TEST_CASE(account_signing_key_from_settings) {
    // Forty characters are accepted and the 31 used further down are refused, so the test places
    // the minimum length between 32 and 40.
    const std::string key(40, 'k');
    ServerFixture f([&](devserver::Config &c) { c.signingKey = key; });
    f.createAccount("yvett@example.hu", kPassword);
    const std::string token = f.signIn("yvett@example.hu", kPassword);
    CHECK_EQ(f.get("/auth/me", token).status, 200);
    // Nothing was generated into the database while a key was given.
    sqlite3 *db = nullptr;
    REQUIRE(sqlite3_open_v2(f.dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM meta WHERE key = 'signing_key'", -1, &stmt, nullptr);
    // COUNT(*) gives one row even when nothing matches, so SQLITE_ROW shows that the query ran.
    // Were the table missing, prepare would leave stmt null and the step would fail, not pass as
    // zero keys.
    REQUIRE(sqlite3_step(stmt) == SQLITE_ROW);
    CHECK_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    bool threw = false;
    try {
        // The refusal must come while the server is being set up, as an exception from the
        // constructor; a server that starts with a short key fails the test.
        ServerFixture weak([](devserver::Config &c) { c.signingKey = std::string(31, 'k'); });
    } catch (const std::exception &) {
        threw = true;
    }
    CHECK(threw);
}

// Readers and sign-ins run against one server at the same time. The worker threads only touch
// atomic counters, and the checks run on the main thread after all joins.
TEST_CASE(account_serves_many_clients_at_once) {
    ServerFixture f;
    f.createAccount("agi@example.hu", kPassword);
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i) tokens.push_back(f.signIn("agi@example.hu", kPassword));
    std::atomic<int> ok{0}, bad{0};
    std::vector<std::thread> threads;
    // Eight threads share each of the four tokens, so updates of one session's last activity
    // overlap. The index is captured by value because the loop goes on changing it while the
    // threads run.
    for (int t = 0; t < 32; ++t)
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", f.port());
            const httplib::Headers auth = {{"Authorization", "Bearer " + tokens[t % tokens.size()]}};
            for (int i = 0; i < 25; ++i) {
                auto res = client.Get(i % 2 ? "/auth/me" : "/auth/sessions", auth);
                (res && res->status == 200 ? ok : bad)++;
            }
        });
    // Sign-ins at the same time add sessions without losing any.
    std::vector<std::thread> signIns;
    for (int t = 0; t < 8; ++t)
        signIns.emplace_back([&] {
            auto res = f.post("/auth/login", {{"email", "agi@example.hu"}, {"password", kPassword}});
            (res.status == 200 ? ok : bad)++;
        });
    for (auto &t : threads) t.join();
    for (auto &t : signIns) t.join();
    // 32 threads with 25 requests each make 800, plus 8 sign-ins makes 808. A connection that
    // fails outright counts as bad, so lost requests show up as well.
    CHECK_EQ(ok.load(), 32 * 25 + 8);
    CHECK_EQ(bad.load(), 0);
    json list = sessionsOf(f, tokens[0]);
    CHECK_EQ(list.size(), std::size_t(12));
    // The 4 early and 8 parallel sign-ins make 12 sessions. Collecting the ids in a set also
    // catches two sign-ins that were given the same id.
    std::set<std::string> ids;
    for (const auto &s : list) ids.insert(s["id"].get<std::string>());
    CHECK_EQ(ids.size(), std::size_t(12));
}
