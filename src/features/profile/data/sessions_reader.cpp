#include "features/profile/data/sessions_reader.h"

#include "core/network/api_client.h"
#include "features/profile/data/profile_repository.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

using nlohmann::ordered_json;

namespace {

// One list the answer may name: the bare array, `sessions` or `items`.
struct Candidate {
    enum State : std::uint8_t { Absent, List, NotAList };
    State state = Absent;
    QList<ActiveSession> sessions;
    // The first session that makes the whole list fail.
    std::optional<JsonTypeError> error;
};

// Follows the parser's events and keeps, of each session, only the members
// ActiveSession::fromJson reads, in a small object reused from one session to
// the next; everything else is passed over by counting depth. The parser checks
// the text, so exactly the texts it refuses give no sessions.
class Reader final : public nlohmann::json_sax<ordered_json> {
public:
    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t &) override { return scalar(value); }
    bool string(string_t &value) override { return scalar(value); }
    bool binary(binary_t &) override { return true; } // not in a JSON text
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

    bool key(string_t &name) override {
        if (!m_built.empty()) {
            m_builtSlot = &(*m_built.back())[name];
        } else if (inSession()) {
            m_slot = sessionSlot(name);
        } else if (m_depth == 1 && m_topIsObject) {
            m_member = name == "sessions" ? &m_sessions : name == "items" ? &m_items : nullptr;
            if (m_member) *m_member = Candidate(); // a repeated member replaces the earlier one
        }
        return true;
    }

    QList<ActiveSession> result() {
        Candidate *chosen = nullptr;
        const char *member = "sessions";
        if (m_bareList) {
            chosen = &m_top;
        } else if (m_sessions.state != Candidate::Absent) {
            chosen = &m_sessions;
        } else if (m_items.state != Candidate::Absent) {
            chosen = &m_items;
            member = "items";
        }
        if (!chosen) return {};
        if (chosen->state == Candidate::NotAList) throw ProfileRepository::listTypeError(member);
        if (chosen->error) throw *chosen->error;
        return std::move(chosen->sessions);
    }

private:
    bool inSession() const { return m_sessionDepth != 0 && m_depth == m_sessionDepth; }
    bool atMember() const { return m_depth == 1 && m_topIsObject && m_member; }

    // Into the read member's value that is being built, as the document would hold it.
    ordered_json *place(ordered_json &&value) {
        ordered_json &container = *m_built.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *m_builtSlot = std::move(value);
        return m_builtSlot;
    }

    // A value is made only where it is kept: most of the text is passed over.
    template <class T>
    bool scalar(const T &value) {
        if (!m_built.empty()) {
            place(ordered_json(value));
        } else if (inSession()) {
            if (m_slot) assign(*m_slot, value);
        } else if (atMember()) {
            // null counts as absent
            m_member->state = std::is_null_pointer_v<T> ? Candidate::Absent : Candidate::NotAList;
        }
        return true;
    }

    bool open(bool array) {
        const auto empty = [array] { return array ? ordered_json::array() : ordered_json::object(); };
        if (!m_built.empty()) {
            m_built.push_back(place(empty()));
        } else if (inSession()) {
            if (m_slot) {
                *m_slot = empty();
                m_built.push_back(m_slot);
            }
        } else if (m_listDepth != 0 && m_depth == m_listDepth) {
            if (!array) {
                m_sent = 0;
                m_slot = nullptr;
                m_sessionDepth = m_depth + 1;
            }
        } else if (m_depth == 0) {
            if (array) {
                m_bareList = true;
                listStarts(m_top);
            } else {
                m_topIsObject = true;
            }
        } else if (atMember()) {
            if (array)
                listStarts(*m_member);
            else
                m_member->state = Candidate::NotAList;
        }
        ++m_depth;
        return true;
    }

    void listStarts(Candidate &candidate) {
        candidate.state = Candidate::List;
        m_list = &candidate;
        m_listDepth = m_depth + 1;
    }

    bool close() {
        if (!m_built.empty()) {
            m_built.pop_back();
        } else if (inSession()) {
            m_sessionDepth = 0;
            addSession();
        } else if (m_listDepth != 0 && m_depth == m_listDepth) {
            m_listDepth = 0;
            m_list = nullptr;
        }
        --m_depth;
        return true;
    }

    // Where a member of the session goes; nullptr for one fromJson does not read.
    ordered_json *sessionSlot(const std::string &name) {
        auto &members = m_session.get_ref<ordered_json::object_t &>();
        auto member = members.begin();
        while (member != members.end() && member->first != name) ++member;
        if (member == members.end()) {
            if (!ActiveSession::readsMember(name)) return nullptr;
            member = members.emplace(name, nullptr).first;
        }
        m_sent |= 1u << (member - members.begin());
        return &member->second;
    }

    // A text into a slot that holds one keeps its storage.
    template <class T>
    static void assign(ordered_json &slot, const T &value) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (auto *text = slot.get_ptr<std::string *>()) {
                *text = value;
                return;
            }
        }
        slot = value;
    }

    void addSession() {
        if (m_list->error) return; // the list fails already
        std::uint32_t bit = 1;
        for (auto &member : m_session.get_ref<ordered_json::object_t &>()) {
            if (!(m_sent & bit)) member.second = nullptr; // left from an earlier session
            bit <<= 1;
        }
        try {
            m_list->sessions.append(ActiveSession::fromJson(m_session));
        } catch (const JsonTypeError &error) {
            m_list->error = error;
        }
    }

    std::size_t m_depth = 0; // containers open at this point of the text
    bool m_topIsObject = false;
    bool m_bareList = false;
    Candidate m_top;
    Candidate m_sessions;
    Candidate m_items;
    Candidate *m_member = nullptr; // the top-level member whose value comes next

    Candidate *m_list = nullptr; // the list being read, at depth m_listDepth
    std::size_t m_listDepth = 0;
    std::size_t m_sessionDepth = 0; // of the session being read
    // The read members of the session being read, kept from one session to the
    // next so that their texts keep their storage; a member this session did
    // not send is set to null (absent) before it is read.
    ordered_json m_session = ordered_json::object();
    std::uint32_t m_sent = 0; // bit i: member i of m_session was sent (fromJson reads 15 keys)
    ordered_json *m_slot = nullptr; // where the session's current member goes; null: passed over

    std::vector<ordered_json *> m_built; // containers of a read member's value, innermost last
    ordered_json *m_builtSlot = nullptr;
};

} // namespace

namespace sessions_reader {

std::optional<QList<ActiveSession>> read(std::string_view text) {
    Reader reader;
    if (!ordered_json::sax_parse(text.data(), text.data() + text.size(), &reader)) return std::nullopt;
    return reader.result();
}

QList<ActiveSession> readAnswer(const QByteArray &body, const QByteArray &contentType) {
    if (body.isEmpty() || !isJsonContentType(contentType)) return {};
    std::optional<QList<ActiveSession>> sessions = read(std::string_view(body.constData(), std::size_t(body.size())));
    return sessions ? std::move(*sessions) : QList<ActiveSession>();
}

} // namespace sessions_reader
