// Resolution, the echo, the Ping command and the concurrent echo under Wine,
// against 127.0.0.1 and names that do not resolve.
#include <gtest/gtest.h>

#include <mutex>

#include <cstdlib>

#include "nettools/echo_sweep_win.h"
#include "nettools/ping_text.h"
#include "nettools/ping_win.h"
#include "support/test_support_win.h"
#include "base/app_error.h"
#include "win/win32_error_win.h"

namespace talkpost {
namespace {

const std::string kMissingLibrary = "talkpost_no_such_icmp.dll";

std::string expectedLoadError()
{
    return icmpLoadErrorText(systemErrorText(ERROR_MOD_NOT_FOUND));
}

TEST(ResolveHostAddress, GivesTheFirstAddressOrZero)
{
    const std::pair<std::string, IPv4Address> cases[] = {
        {"127.0.0.1", {{127, 0, 0, 1}}},
        {"127.3.4.5", {{127, 3, 4, 5}}},
        {"*", {{0, 0, 0, 0}}},
        {"no-such-host.invalid", {{0, 0, 0, 0}}},
    };
    for (const auto& [host, address] : cases)
        EXPECT_EQ(resolveHostAddress(host), address) << host;
}

TEST(PingHost, AnswersForLoopbackAndNotForAnUnresolvableName)
{
    EXPECT_TRUE(pingHost("127.0.0.1", 5000));
    EXPECT_FALSE(pingHost("*", 5000));
    EXPECT_FALSE(pingHost("no-such-host.invalid", 5000));
}

TEST(PingHost, AnUnloadableLibraryFailsWithTheSystemTextAndTheNextCallTriesAgain)
{
    try {
        pingHost("127.0.0.1", 5000, kMissingLibrary);
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), expectedLoadError());
    }
    EXPECT_TRUE(pingHost("127.0.0.1", 5000));
}

TEST(PingHost, ManyCallsKeepNothingLoaded)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(pingHost("127.0.0.1", 5000)) << i;
    EXPECT_EQ(GetModuleHandleA("icmp.dll"), nullptr);
}

TEST(PingCommand, LogsTheHostAndTheOutcome)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"127.0.0.1", {"PING 127.0.0.1", "127.0.0.1 has answered on Ping"}},
        {"*", {"PING *", "* is not reachable"}},
    };
    for (const auto& [host, lines] : cases) {
        std::vector<std::string> log;
        pingCommand(host, [&](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(log, lines) << host;
    }
}

TEST(PingCommand, WithNoEntryTestsTheEmptyText)
{
    std::vector<std::string> log;
    pingCommand("", [&](const std::string& line) { log.push_back(line); });
    // The empty text goes to the resolver unchanged, which takes it for this
    // machine's own name; in the tests' namespace that is a loopback address,
    // and loopback answers.
    EXPECT_EQ(resolveHostAddress("").bytes[0], 127);
    EXPECT_EQ(log, (std::vector<std::string>{"PING ", " has answered on Ping"}));
}

TEST(PingCommand, AnUnloadableLibraryLeavesOneLineAndFails)
{
    std::vector<std::string> log;
    EXPECT_THROW(pingCommand("127.0.0.1", [&](const std::string& line) { log.push_back(line); }, kMissingLibrary),
                 AppError);
    EXPECT_EQ(log, (std::vector<std::string>{"PING 127.0.0.1"}));
    log.clear();
    pingCommand("127.0.0.1", [&](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(log.size(), 2u);
}

// The library switched off by the system itself. Wine reads its DLL
// overrides only when a process starts, so this runs as a test of its own
// (ping_icmp_switched_off) with the override in its environment.
TEST(PingHost, ALibraryTheSystemRefusesFailsTheSameWay)
{
    if (std::getenv("TALKPOST_ICMP_SWITCHED_OFF") == nullptr)
        GTEST_SKIP() << "runs as ping_icmp_switched_off";
    std::vector<std::string> log;
    try {
        pingCommand("127.0.0.1", [&](const std::string& line) { log.push_back(line); });
        FAIL() << "icmp.dll loaded although switched off";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("icmp.dll library can not be loaded or not found. ", 0), 0u) << e.what();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"PING 127.0.0.1"}));
}

TEST(EchoAll, GivesEachEntrysOutcomeInListOrder)
{
    const std::vector<std::string> hosts = {"*", "127.0.0.1", "no-such-host.invalid", "127.0.0.2", "127.0.0.1"};
    auto results = echoAll(hosts, 5000);
    ASSERT_EQ(results.size(), hosts.size());
    const EchoOutcome expected[] = {EchoOutcome::NotFound, EchoOutcome::Answered, EchoOutcome::NotFound,
                                    EchoOutcome::Answered, EchoOutcome::Answered};
    for (std::size_t i = 0; i < hosts.size(); ++i)
        EXPECT_EQ(results[i].outcome, expected[i]) << hosts[i];
    EXPECT_TRUE(echoAll({}, 5000).empty());
}

TEST(EchoAll, RunsManyEchoesAtOnce)
{
    std::vector<std::string> hosts;
    for (int i = 1; i <= 200; ++i)
        hosts.push_back("127.0.1." + std::to_string(i % 250 + 1));
    auto results = echoAll(hosts, 5000);
    for (std::size_t i = 0; i < hosts.size(); ++i)
        EXPECT_EQ(results[i].outcome, EchoOutcome::Answered) << hosts[i];
}

// 127.1.0.0/16 is silent in the tests' network namespace (the fixture
// silent_hosts.sh drops echo requests to it): these echoes end by their time-out.
TEST(EchoAll, SilentHostsAmongAnsweringOnesAreSilent)
{
    std::vector<std::string> hosts;
    for (int i = 1; i <= 40; ++i)
        hosts.push_back((i % 2 == 0 ? "127.1.0." : "127.0.2.") + std::to_string(i));
    auto results = echoAll(hosts, 2000);
    for (std::size_t i = 0; i < hosts.size(); ++i)
        EXPECT_EQ(results[i].outcome, i % 2 == 1 ? EchoOutcome::Silent : EchoOutcome::Answered) << hosts[i];
}

TEST(EchoSweep, ReportsEachAnswerAsItComesAndNothingAfterStop)
{
    std::mutex mutex;
    std::vector<std::size_t> order;
    EchoSweep sweep({"127.1.0.1", "127.0.0.1", "127.1.0.2"}, 3000, [&](std::size_t index, const EchoResult&) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(index);
    });
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !order.empty();
    }));
    sweep.stop();
    sweep.wait();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, std::vector<std::size_t>{1}) << "the answer first; the silent ones not reported after stop";
}

// A platform that loses an answer (Wine now and then does) must not keep a
// host unreported: Send to all would wait for it for ever.
TEST(EchoAll, EchoesThePlatformNeverCompletesEndAsSilent)
{
    std::mutex mutex;
    std::vector<std::pair<std::size_t, EchoOutcome>> reports;
    {
        EchoSweep sweep(
            {"127.0.0.1", "127.0.0.2"}, 200,
            [&](std::size_t index, const EchoResult& result) {
                std::lock_guard<std::mutex> lock(mutex);
                reports.emplace_back(index, result.outcome);
            },
            test::binaryDir() + "\\tests\\nettools\\unanswering_icmp.dll");
        sweep.wait();
    }
    const std::vector<std::pair<std::size_t, EchoOutcome>> expected = {{0, EchoOutcome::Silent},
                                                                       {1, EchoOutcome::Silent}};
    EXPECT_EQ(reports, expected);
}

// A platform short of room under a fleet's load (sockets, memory) fails
// echoes as a whole, in their completion or at once, or refuses the handle.
// Their hosts are not silent: the echoes are made again as room comes free,
// and only when the platform never makes room are they reported failed,
// with its reason.
TEST(EchoAll, EchoesThePlatformHadNoRoomForAreMadeAgain)
{
    const std::string library = test::binaryDir() + "\\tests\\nettools\\crowded_icmp.dll";
    std::vector<std::string> fleet;
    for (int i = 1; i <= 40; ++i)
        fleet.push_back("127.0.3." + std::to_string(i));
    const std::string noRoom = echoNotSentText(systemErrorText(ERROR_ACCESS_DENIED));
    const std::string noHandle = echoNotSentText(systemErrorText(ERROR_NO_SYSTEM_RESOURCES));
    const struct {
        const char* platform;  // room for echoes in flight, and how it refuses more
        const char* handlesRefused;  // how many handles are refused before one is given
        std::vector<std::string> hosts;
        EchoResult expected;
    } cases[] = {
        {"8,late", "0", fleet, {EchoOutcome::Answered, {}}},
        {"8,at once", "0", fleet, {EchoOutcome::Answered, {}}},
        {"0,late", "0", {"127.0.3.1", "127.0.3.2"}, {EchoOutcome::Failed, noRoom}},
        {"8,late", "4", fleet, {EchoOutcome::Answered, {}}},
        {"8,late", "all", {"127.0.3.1", "127.0.3.2"}, {EchoOutcome::Failed, noHandle}},
    };
    for (const auto& c : cases) {
        SetEnvironmentVariableA("TALKPOST_CROWDED_ICMP", c.platform);
        SetEnvironmentVariableA("TALKPOST_CROWDED_ICMP_HANDLES", c.handlesRefused);
        std::vector<EchoResult> results = echoAll(c.hosts, 100, library);
        ASSERT_EQ(results.size(), c.hosts.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].outcome, c.expected.outcome) << c.platform << ", handles refused " << c.handlesRefused << ": " << c.hosts[i];
            EXPECT_EQ(results[i].error, c.expected.error) << c.platform << ", handles refused " << c.handlesRefused << ": " << c.hosts[i];
        }
    }
    SetEnvironmentVariableA("TALKPOST_CROWDED_ICMP", nullptr);
    SetEnvironmentVariableA("TALKPOST_CROWDED_ICMP_HANDLES", nullptr);
}

TEST(EchoAll, ReportsAnUnloadableLibraryAsPingHostDoes)
{
    auto results = echoAll({"127.0.0.1", "*"}, 5000, kMissingLibrary);
    ASSERT_EQ(results.size(), 2u);
    for (const EchoResult& r : results) {
        EXPECT_EQ(r.outcome, EchoOutcome::Failed);
        EXPECT_EQ(r.error, expectedLoadError());
    }
}

}  // namespace
}  // namespace talkpost
