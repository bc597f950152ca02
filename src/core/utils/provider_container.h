#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A small dependency container: one instance per provider, created on first read
// and kept until the container dies. Values can be fixed at creation (start-up
// fixes the device record and the IP address; tests fix fakes). What belongs to
// one signed-in account is no entry here: see SignedInAccount.

class ProviderContainer;

// Raised when a provider that cannot build its own value is read without one.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T>
class Provider {
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderContainer &)>;

    Provider(std::string name, Factory factory) : m_name(std::move(name)), m_factory(std::move(factory)) {}
    // A provider without a factory: reading it unfixed fails with `missingMessage`.
    Provider(std::string name, std::string missingMessage)
        : m_name(std::move(name)), m_missing(std::move(missingMessage)) {}

    const std::string &name() const { return m_name; }
    const Factory &factory() const { return m_factory; }
    const std::string &missingMessage() const { return m_missing; }

private:
    std::string m_name;
    Factory m_factory;
    std::string m_missing;
};

class ProviderContainer {
public:
    struct Override {
        const void *key;
        std::shared_ptr<void> value;
    };

    template <class T>
    static Override overrideWith(const Provider<T> &provider, std::shared_ptr<T> value) {
        return {&provider, std::static_pointer_cast<void>(std::move(value))};
    }
    template <class T>
    static Override overrideWithValue(const Provider<T> &provider, T value) {
        return overrideWith(provider, std::make_shared<T>(std::move(value)));
    }

    explicit ProviderContainer(std::vector<Override> overrides = {}) {
        for (auto &o : overrides) m_instances[o.key] = Entry{std::move(o.value), m_counter++};
    }
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // Later-created instances may hold on to earlier ones; tear down newest first.
    ~ProviderContainer() {
        std::vector<std::pair<size_t, std::shared_ptr<void>>> order;
        for (auto &[key, entry] : m_instances) order.emplace_back(entry.order, std::move(entry.value));
        m_instances.clear();
        std::sort(order.begin(), order.end(), [](auto &a, auto &b) { return a.first > b.first; });
        for (auto &item : order) item.second.reset();
    }

    // Fixes a value after creation, before anything has read the entry (start-up
    // fixes what it collected behind the window). An entry that already has an
    // instance keeps it, and this throws.
    template <class T>
    void fix(const Provider<T> &provider, T value) {
        if (m_instances.count(&provider) != 0) throw std::logic_error(provider.name() + " is already in use");
        m_instances[&provider] = Entry{std::make_shared<T>(std::move(value)), m_counter++};
    }

    template <class T>
    T &read(const Provider<T> &provider) {
        return *readShared(provider);
    }

    template <class T>
    std::shared_ptr<T> readShared(const Provider<T> &provider) {
        auto it = m_instances.find(&provider);
        if (it != m_instances.end()) return std::static_pointer_cast<T>(it->second.value);
        if (!provider.factory()) throw NotImplementedError(provider.missingMessage());
        std::shared_ptr<T> created = provider.factory()(*this);
        m_instances[&provider] = Entry{created, m_counter++};
        return created;
    }

    template <class T>
    bool contains(const Provider<T> &provider) const {
        return m_instances.count(&provider) != 0;
    }

private:
    struct Entry {
        std::shared_ptr<void> value;
        size_t order = 0;
    };
    std::map<const void *, Entry> m_instances;
    size_t m_counter = 0;
};
