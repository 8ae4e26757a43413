// Address and request rules of a transfer, Base64 and the signature texts.
#include "update/engine/transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "update/engine/base64.h"
#include "update/engine/engine_settings.h"
#include "update/engine/signature.h"

namespace talkpost::update {
namespace {

TEST(FileNameFromURL, TakesTheLastSegment)
{
    struct Case {
        std::string address, expected;
    };
    const Case cases[] = {
        {"http://h/Updates/talkpost.inf", "talkpost.inf"},
        {"http://h/dl/setup.exe?x=1", "setup.exe?x=1"},
        {"http://h/a/b\\c.txt", "c.txt"},
        {"C:\\Data\\file.bin", "file.bin"},
        {"file.bin", "file.bin"},
        {"http://h/dir/", ""},
        {"http://h/q?p=a/b", "b"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileNameFromURL(c.address), c.expected) << c.address;
}

TEST(HostFromURL, KeepsThePort)
{
    struct Case {
        std::string address, expected;
    };
    const Case cases[] = {
        {"http://updates.example:8080/Updates/talkpost.inf", "updates.example:8080"},
        {"https://h/x", "h"},
        {"ftp://user@h:21/a", "user@h:21"},
        {"h\\share\\x", "h"},
        {"127.0.0.1:81", "127.0.0.1:81"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostFromURL(c.address), c.expected) << c.address;
    EXPECT_EQ(loginPrompt("http://updates.example:8080/Updates/talkpost.inf"), "Connect to updates.example:8080");
}

TEST(WithProxyCredentials, OnlyHttpAddressesWithAProxyUser)
{
    EXPECT_EQ(withProxyCredentials("http://h/a", "pu", "pp"), "http://pu:pp@h/a");
    EXPECT_EQ(withProxyCredentials("HTTP://h/a", "pu", "pp"), "http://pu:pp@h/a");
    EXPECT_EQ(withProxyCredentials("https://h/a", "pu", "pp"), "https://h/a");
    EXPECT_EQ(withProxyCredentials("ftp://h/a", "pu", "pp"), "ftp://h/a");
    EXPECT_EQ(withProxyCredentials("http://h/a", "", "pp"), "http://h/a");
    EXPECT_EQ(withProxyCredentials("http:/", "pu", "pp"), "http:/");
}

TEST(BasicAuthorizationHeader, Base64OfUserColonPassword)
{
    EXPECT_EQ(basicAuthorizationHeader("Aladdin", "open sesame"), "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
    EXPECT_EQ(basicAuthorizationHeader("user", ""), "Authorization: Basic dXNlcjo=\r\n\r\n");
    EXPECT_EQ(basicAuthorizationHeader("", "pw"), "Authorization: Basic OnB3\r\n\r\n");
    EXPECT_EQ(basicAuthorizationHeader("", ""), "");
}

TEST(HttpRequestFlags, ThisProgramsFlags)
{
    EXPECT_EQ(httpRequestFlags(false, false), 0x84000100u);
    EXPECT_EQ(httpRequestFlags(true, false), 0x84400100u);
    EXPECT_EQ(httpRequestFlags(true, true), 0xA4400100u);
    EngineSettings ours = talkpostEngineSettings("http://127.0.0.1:8766");
    EXPECT_EQ(httpRequestFlags(ours.httpKeepAliveAuthentication, ours.existingConnection), 0xA4400100u);
}

TEST(FileModeDestination, FolderOrFullName)
{
    EXPECT_EQ(fileModeDestination("C:\\To\\", "C:\\From\\a.bin"), "C:\\To\\a.bin");
    EXPECT_EQ(fileModeDestination("D:", "C:\\From\\a.bin"), "D:a.bin");
    EXPECT_EQ(fileModeDestination("", "C:\\From\\a.bin"), "a.bin");
    EXPECT_EQ(fileModeDestination("C:\\To\\b.bin", "C:\\From\\a.bin"), "C:\\To\\b.bin");
}

TEST(Base64, RoundTripsAndRefusesDamage)
{
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                          {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},   {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}, {std::string("\xff\x00\xfe", 3), "/wD+"}};
    for (const Case& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
    }
    EXPECT_EQ(base64Decode(" Zm9v\r\nYmFy \n"), "foobar");
    for (std::string bad : {"Zm9", "Zm=v", "Z===", "Zm9v!A==", "=Zm9", "Zg==Zg=="})
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
}

std::string readSourceFile(const std::string& relative)
{
    const char* root = std::getenv("TALKPOST_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SignatureFromText, ExactlySixtyFourBytes)
{
    std::string good = base64Encode(std::string(64, '\x5a'));
    auto signature = signatureFromText(good + "\r\n");
    ASSERT_TRUE(signature.has_value());
    EXPECT_EQ((*signature)[0], 0x5a);
    EXPECT_FALSE(signatureFromText(base64Encode(std::string(63, 'a'))).has_value());  // truncated
    EXPECT_FALSE(signatureFromText(base64Encode(std::string(65, 'a'))).has_value());
    EXPECT_FALSE(signatureFromText(good.substr(0, 40)).has_value());
    EXPECT_FALSE(signatureFromText("").has_value());  // missing
    EXPECT_FALSE(signatureFromText("<html>not found</html>").has_value());
}

TEST(PublicKeyFromPem, TheTestKeyAndNothingElse)
{
    std::string pem = readSourceFile("res/update_test_public_key.pem");
    ASSERT_FALSE(pem.empty());
    EXPECT_TRUE(publicKeyFromPem(pem).has_value());
    // The private key file and damaged texts are no public key.
    EXPECT_FALSE(publicKeyFromPem(readSourceFile("res/update_test_private_key.pem")).has_value());
    std::string cut = pem;
    cut.erase(cut.find("-----END"));
    EXPECT_FALSE(publicKeyFromPem(cut).has_value());
    std::string other = pem;
    other[other.find("MFkw") + 10] ^= 1;  // inside the algorithm identifier
    EXPECT_FALSE(publicKeyFromPem(other).has_value());
    // The program is built with a key it can read.
    EXPECT_TRUE(publicKeyFromPem(builtInPublicKeyPem()).has_value());
}

TEST(EngineSettings, DefaultsAndThisProgramsValues)
{
    EngineSettings d;
    EXPECT_EQ(d.agent, "TUpdateEngine");
    EXPECT_EQ(d.authenticate, Authenticate::Never);
    EXPECT_EQ(d.dateFormat, "dd/mm/yyyy");
    EXPECT_EQ(d.port, 21);
    EXPECT_EQ(d.signature, "UpdateEngine");
    EXPECT_EQ(d.tempDirectory, ".");
    EXPECT_EQ(d.updateConnect, UpdateConnect::NoConnect);
    EXPECT_TRUE(d.useWinTempDir);
    EXPECT_FALSE(d.logging);

    EngineSettings t = talkpostEngineSettings("http://updates.example:8080/ ");
    EXPECT_EQ(t.url, "http://updates.example:8080/Updates/talkpost.inf");
    EXPECT_EQ(t.host, "http://updates.example:8080");
    EXPECT_EQ(t.dateFormat, "dd.mm.yyyy");
    EXPECT_EQ(t.dateSeparator, '.');
    EXPECT_TRUE(t.extractCAB);
    EXPECT_TRUE(t.logging);
    EXPECT_EQ(t.updateConnect, UpdateConnect::ConnectSilent);
    EXPECT_EQ(t.userID.size(), 8u);
    EXPECT_EQ(t.password.size(), 8u);
    EXPECT_TRUE(t.lastURLEntry.key.empty());
    EXPECT_EQ(t.authenticate, Authenticate::Never);
    EXPECT_EQ(updateServerBase("  "), "");
}

TEST(ConnectionRules, DialSteps)
{
    struct Case {
        bool online;
        UpdateConnect mode;
        DialStep expected;
    };
    const Case cases[] = {
        {true, UpdateConnect::NoConnect, DialStep::Online},
        {false, UpdateConnect::NoConnect, DialStep::ReturnOffline},
        {false, UpdateConnect::ConnectPrompt, DialStep::PromptDial},
        {false, UpdateConnect::ConnectPromptHangup, DialStep::PromptDial},
        {false, UpdateConnect::ConnectSilent, DialStep::SilentDial},
        {false, UpdateConnect::ConnectSilentHangup, DialStep::SilentDial},
        {true, UpdateConnect::ConnectSilent, DialStep::Online},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialStep(c.online, c.mode), c.expected) << static_cast<int>(c.mode) << c.online;
    EXPECT_TRUE(hangsUpAfterwards(UpdateConnect::ConnectSilentHangup));
    EXPECT_TRUE(hangsUpAfterwards(UpdateConnect::ConnectPromptHangup));
    EXPECT_FALSE(hangsUpAfterwards(UpdateConnect::ConnectSilent));
}

}  // namespace
}  // namespace talkpost::update

namespace talkpost::update {
namespace {

TEST(SameServerRedirect, FollowsOnlyToTheSameSchemeHostAndPort)
{
    const std::string from = "http://127.0.0.1:8766/Updates/talkpost.inf";
    struct Case {
        std::string location;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/moved/talkpost.inf", "http://127.0.0.1:8766/moved/talkpost.inf"},
        {"http://127.0.0.1:8766/moved/x", "http://127.0.0.1:8766/moved/x"},
        {"HTTP://127.0.0.1:8766/x", "http://127.0.0.1:8766/x"},
        {"http://127.0.0.1:8767/x", std::nullopt},          // another port
        {"http://127.0.0.2:8766/x", std::nullopt},          // another host
        {"https://127.0.0.1:8766/x", std::nullopt},         // another scheme
        {"//127.0.0.2:8766/x", std::nullopt},               // a server of its own
        {"file:///C:/windows/win.ini", std::nullopt},
        {"ftp://127.0.0.1:8766/x", std::nullopt},
        {"http://evil@127.0.0.1:8766/x", "http://127.0.0.1:8766/x"},  // no credentials taken over
        {"", std::nullopt},
        {"http://127.0.0.1:99999/x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameServerRedirect(from, c.location), c.expected) << c.location;
    EXPECT_EQ(sameServerRedirect("http://host/a", "http://host:80/b"), "http://host:80/b");
    EXPECT_EQ(sameServerRedirect("https://host/a", "https://host:443/b"), "https://host:443/b");
}

}  // namespace
}  // namespace talkpost::update
