// Runs the registered cases: all of them, or those whose names start with an argument.
// --binary PATH names the built server for the cases that start the real executable.

#include "test_support.h"

#include <csignal>

std::string g_serverBinary;

int main(int argc, char **argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> filters;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--binary" && i + 1 < argc)
            g_serverBinary = argv[++i];
        else
            filters.push_back(arg);
    }
    int ran = 0;
    for (const auto &c : testing::registry()) {
        bool selected = filters.empty();
        for (const auto &f : filters) selected = selected || c.name.rfind(f, 0) == 0;
        if (!selected) continue;
        testing::currentCase() = c.name;
        const int before = testing::failureCount();
        try {
            c.body();
        } catch (const testing::Abort &) {
        } catch (const std::exception &e) {
            testing::fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        }
        ++ran;
        std::cout << (testing::failureCount() == before ? "PASS " : "FAIL ") << c.name << std::endl;
    }
    if (ran == 0) {
        std::cerr << "no case matched\n";
        return 2;
    }
    std::cout << ran << " cases, " << testing::failureCount() << " failed checks" << std::endl;
    return testing::failureCount() == 0 ? 0 : 1;
}
