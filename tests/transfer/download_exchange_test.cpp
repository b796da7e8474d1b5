// The download exchange end to end: the control's request against the document server.
#include <gtest/gtest.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>
#include <cryptopp/seed.h>

#include <chrono>
#include <functional>
#include <memory>

#include "control_fixture.h"
#include "support/zx_test.h"
#include "platform/codepage.h"
#include "platform/headless_dialog.h"
#include "platform/http.h"
#include "transfer/download_exchange.h"
#include "transfer/url_parsing.h"
#include "ui/status_dialog.h"

using zxtest::ControlFixture;
namespace mb = zx::platform::mb;

namespace {

const std::string kNoData = "통신장애|수신된 데이터가 없습니다.\n다시 시도 하십시오.";
const std::string kBroken = "통신장애|통신 장애 입니다.\n다시 시도 하십시오";

std::string hexOf(const std::uint8_t* bytes, size_t size) {
  std::string text;
  CryptoPP::StringSource(bytes, size, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(text)));
  return text;
}

// What the flow will do with the stored text: Base64, header line, SEED-ECB, padding, gunzip.
std::string unseal(const std::string& stored, const std::uint8_t* key) {
  std::string decoded, plain, document;
  CryptoPP::StringSource(stored, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
  size_t header = decoded.find('\n');
  CryptoPP::ECB_Mode<CryptoPP::SEED>::Decryption seed(key, 16);
  CryptoPP::StringSource(decoded.substr(header + 1), true,
                         new CryptoPP::StreamTransformationFilter(seed, new CryptoPP::StringSink(plain)));
  CryptoPP::StringSource(plain, true, new CryptoPP::Gunzip(new CryptoPP::StringSink(document)));
  return document;
}

class DownloadExchange : public ControlFixture {
 protected:
  std::int32_t download(const std::string& path, const std::string& userId = "user",
                        const std::string& sessionId = "session") {
    pointAt(peer().downloadUrl(path));
    zx::test::writeFile(filePath_, "");  // the flow hands over a fresh, empty file
    return zx::downloadExchange(env(), *control_, userId, sessionId, "1", "1");
  }
};

}  // namespace

TEST_F(DownloadExchange, SendsTheFormAndStoresTheSealedDocument) {
  std::string document;
  for (int i = 0; i < 3000; ++i) document += "line " + std::to_string(i) + "\n";
  peer().putDocument("report.txt", document);
  ASSERT_EQ(download("/docs/report.txt", zx::ansi("a&b=c d 홍"), "s+1/2"), 0);

  std::string request = lastRequest();
  size_t bodyStart = request.find("\r\n\r\n") + 4;
  std::string body = request.substr(bodyStart);
  size_t keyStart = body.find("&cipherKey=") + 11, keyEnd = body.find("&version=");
  std::string encodedKey = body.substr(keyStart, keyEnd - keyStart);
  EXPECT_EQ(body, "command=download&userId=a%26b%3Dc%20d%20%C8%AB&sessionId=s%2B1%2F2&cipherKey=" + encodedKey +
                      "&version=3.2.0.1");
  EXPECT_EQ(encodedKey.find_first_of("+/=\r\n"), std::string::npos);
  EXPECT_EQ(request.substr(0, bodyStart),
            "POST /docs/report.txt HTTP/1.1\r\nAccept: */*\r\nUser-Agent: ZorvCW\r\nHost: 127.0.0.1:" +
                std::to_string(peer().httpPort()) +
                "\r\nConnection: close\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: " +
                std::to_string(body.size()) + "\r\n\r\n");
  EXPECT_EQ(lastNote("session-key"), hexOf(control_->m_sessionKey, 16));

  std::string stored = localFile();
  EXPECT_EQ(stored.find_first_of("\r\n."), std::string::npos);
  EXPECT_EQ(unseal(stored, control_->m_sessionKey), document);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(DownloadExchange, StoresDataLinesAndStopsAtTheDotLine) {
  peer().putDocument("abc.txt", "QUJD\r\nREVG\r\n.\r\nAFTER\r\n");
  EXPECT_EQ(download("/docs/abc.txt?mode=raw"), 0);
  EXPECT_EQ(localFile(), "QUJDREVG");

  peer().putDocument("nodot.txt", "  QUJD \t\r\nRE VG\n");
  EXPECT_EQ(download("/docs/nodot.txt?mode=raw"), 0);
  EXPECT_EQ(localFile(), "QUJDRE VG");

  // A zero byte cuts its line.
  peer().putDocument("zero.txt", std::string("QUJD\0XYZ\nREVG\n", 14));
  EXPECT_EQ(download("/docs/zero.txt?mode=raw"), 0);
  EXPECT_EQ(localFile(), "QUJDREVG");

  // The body's lines after an embedded 2xx status line; a later HTTP/ line is data.
  peer().putDocument("lines.txt", "QUJD\nHTTP/1.1 500 data\n");
  EXPECT_EQ(download("/docs/lines.txt?mode=lines&embed=200"), 0);
  EXPECT_EQ(localFile(), "QUJDHTTP/1.1 500 data");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(DownloadExchange, LongLinesArriveInPiecesOf510) {
  peer().putDocument("short.txt", "QUJD\n");
  ASSERT_EQ(download("/docs/short.txt?mode=lines&longline=1200"), 0);
  std::string expected = "QUJD";
  for (int i = 0; i < 1200; ++i) expected += static_cast<char>('A' + i % 26);
  EXPECT_EQ(localFile(), expected);
  EXPECT_TRUE(boxes().empty());

  EXPECT_EQ(download("/docs/short.txt?mode=lines&longline=511"), -1);
  EXPECT_EQ(boxes(), std::vector<std::string>{kBroken});
}

TEST_F(DownloadExchange, BadBodiesShowTheirBoxes) {
  peer().putDocument("doc.txt", "QUJD\nREVG\n");
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&embed=500"), -1);
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&blank=1"), -1);
  EXPECT_EQ(localFile(), "QUJD");
  EXPECT_EQ(download("/docs/doc.txt?empty=1"), -1);
  peer().putDocument("single.txt", "QUJD\nX\nREVG\n");
  EXPECT_EQ(download("/docs/single.txt?mode=raw"), -1);
  EXPECT_EQ(download("/docs/doc.txt?status=500"), -1);
  EXPECT_EQ(download("/docs/missing.txt"), -1);
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "통신장애|서버에서 오류 응답을 보내왔습니다.\n다시 시도 하십시오.\n서버응답:[500 Internal Server Error]",
                         kBroken, kNoData, kBroken,
                         "서버응답|서버에서 오류 응답을 보내왔습니다.\n다시 시도 하십시오.\n서버응답:[500] Internal Server Error",
                         "서버응답|서버에서 오류 응답을 보내왔습니다.\n다시 시도 하십시오.\n서버응답:[404] Not Found"}));
  for (const auto& box : user->boxes()) EXPECT_EQ(box.owner, zx::platform::Owner::Control);
}

TEST_F(DownloadExchange, CancelKeepsTheLinesReadSoFar) {
  std::string document;
  for (int i = 0; i < 20000; ++i) document += "QUJDREVGQUJDREVG" + std::to_string(i) + "\n";
  peer().putDocument("long.txt", document);
  user->press(zx::statusdlg::kTemplateId, zx::statusdlg::kCancelButton, zx::doubles::ScriptedUi::When::Progress,
             50000);
  user->answerBox(mb::IDYES);
  EXPECT_EQ(download("/docs/long.txt?mode=lines"), -2);
  std::string stored = localFile();
  std::string whole;
  for (int i = 0; i < 20000; ++i) whole += "QUJDREVGQUJDREVG" + std::to_string(i);
  EXPECT_GE(stored.size(), 50000u);
  EXPECT_LT(stored.size(), whole.size());
  EXPECT_EQ(whole.substr(0, stored.size()), stored);
  EXPECT_EQ(boxes(), std::vector<std::string>{"질문|취소 하겠습니까 ?"});
}

TEST_F(DownloadExchange, AuthenticationAsksOnceAndRetriesWithTheForm) {
  peer().putDocument("doc.txt", "QUJD\nREVG\n");
  user->answerPassword(std::nullopt);
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&auth=1"), -1);
  EXPECT_TRUE(boxes().empty());

  user->answerPassword(zx::platform::PasswordAnswer{true, "zorvax", "wrong"});
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&auth=1"), -1);
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "서버응답|서버에서 오류 응답을 보내왔습니다.\n다시 시도 하십시오.\n서버응답:[401] Unauthorized"});

  user->answerPassword(zx::platform::PasswordAnswer{true, "zorvax", "zorvax"});
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&auth=1"), 0);
  EXPECT_EQ(localFile(), "QUJDREVG");
  std::string retried = lastRequest();
  EXPECT_NE(retried.find("\r\nAuthorization: Basic em9ydmF4OnpvcnZheA==\r\n"), std::string::npos);
  EXPECT_TRUE(retried.ends_with("&version=3.2.0.1"));
  size_t prompts = 0;
  for (const auto& record : user->records())
    if (record.kind == "password") {
      ++prompts;
      EXPECT_EQ(record.owner, zx::platform::Owner::None);
      EXPECT_EQ(record.text, "127.0.0.1");
    }
  EXPECT_EQ(prompts, 3u);
}

TEST_F(DownloadExchange, FollowsOnePlainRedirect) {
  peer().putDocument("doc.txt", "QUJD\nREVG\n");
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&redirect=302"), 0);
  EXPECT_EQ(localFile(), "QUJDREVG");
  // The follow-up repeats the header block (first Host, the form's length) without the body.
  unsigned last = peer().requestCount();
  std::string first = peer().rawRequest(last - 1);
  size_t lineEnd = first.find("\r\n") + 2;
  std::string headerBlock = first.substr(lineEnd, first.find("\r\n\r\n") + 2 - lineEnd);
  std::string target = peer().requestNote(last, "target");
  EXPECT_TRUE(target.starts_with("/docs/doc.txt?mode=lines&hop=")) << target;
  EXPECT_EQ(peer().rawRequest(last), "POST " + target + " HTTP/1.0\r\n" + headerBlock + "\r\n");
  EXPECT_EQ(control_->m_requestObject, target);
  EXPECT_EQ(control_->Port, std::to_string(peer().httpPort()));

  EXPECT_EQ(download("/docs/doc.txt?mode=lines&redirect=301&to=https"), -1);
  EXPECT_EQ(control_->m_serviceType, zx::platform::http::scheme::kHttps);
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&redirect=303&to=none"), -1);
  EXPECT_EQ(download("/docs/doc.txt?mode=lines&redirect=302&status=204"), -1);
  EXPECT_EQ(download("/docs/doc.txt?redirect=302&auth=1"), -1);
  EXPECT_TRUE(boxes().empty());
  // 204 on the first request is a success: the body is read, and it is empty.
  EXPECT_EQ(download("/docs/doc.txt?status=204"), -1);
  EXPECT_EQ(boxes(), std::vector<std::string>{kNoData});
}

TEST_F(DownloadExchange, BrokenConnectionsEndInTheExceptionBox) {
  services.setTimeouts({.receiveMs = 1500});
  std::string document;
  for (int i = 0; i < 40000; ++i) document += "QUJDREVG" + std::to_string(i) + "\n";
  peer().putDocument("big.txt", document);
  const std::string prefix = "OPEN ERROR|오류 응답을 보내 왔습니다.\n다시 시도 하십시오.\n[응답] : ";

  EXPECT_EQ(download("/docs/big.txt?mode=lines&drop=1"), -1);
  std::string partial = localFile();
  EXPECT_GT(partial.size(), 0u);
  EXPECT_EQ(document.substr(0, 8), partial.substr(0, 8));

  zx::test::writeFile(filePath_, "");
  EXPECT_EQ(download("/docs/big.txt?hang=1"), -1);
  EXPECT_EQ(localFile(), "");

  int closedPort;
  {
    zxtest::PeerProcess gone;
    closedPort = gone.httpPort();
  }
  control_->url = "http://127.0.0.1:" + std::to_string(closedPort) + "/docs/big.txt";
  ASSERT_EQ(zx::parseUrl(*user, *control_), 0);
  EXPECT_EQ(zx::downloadExchange(env(), *control_, "u", "s", "1", "1"), -1);

  auto shown = boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].rfind(prefix + "The connection with the server was terminated abnormally", 0), 0u) << shown[0];
  EXPECT_EQ(shown[1].rfind(prefix + "The operation timed out", 0), 0u) << shown[1];
  EXPECT_EQ(shown[2].rfind(prefix + "A connection with the server could not be established", 0), 0u) << shown[3];
  EXPECT_EQ(user->boxes()[0].flags, mb::MB_TASKMODAL);
}

TEST_F(DownloadExchange, ABodyShorterThanAnnouncedIsAFailure) {
  std::string document, stored;
  for (int i = 0; i < 4000; ++i) {
    document += "QUJDREVG" + std::to_string(i) + "\n";
    stored += "QUJDREVG" + std::to_string(i);
  }
  peer().putDocument("cut.txt", document);
  const std::string ended = "OPEN ERROR|오류 응답을 보내 왔습니다.\n다시 시도 하십시오.\n[응답] : "
                            "The connection with the server was terminated abnormally";
  // Half the announced length, and a chunked body without its last chunk, each closed in order.
  for (const char* path : {"/docs/cut.txt?mode=lines&cut=1", "/docs/cut.txt?mode=lines&chunked=1&cut=1"}) {
    EXPECT_EQ(download(path), -1) << path;
    ASSERT_FALSE(boxes().empty()) << path;
    EXPECT_EQ(boxes().back().rfind(ended, 0), 0u) << boxes().back();
  }
  const size_t shown = boxes().size();
  // A whole chunked body is complete, with or without the "." line.
  EXPECT_EQ(download("/docs/cut.txt?mode=lines&chunked=1"), 0);
  EXPECT_EQ(localFile(), stored);
  EXPECT_EQ(download("/docs/cut.txt?mode=lines&chunked=1&end=0"), 0);
  EXPECT_EQ(localFile(), stored);
  EXPECT_EQ(boxes().size(), shown);
}

TEST_F(DownloadExchange, AnHttpsAddressIsFetchedOverTlsOnlyFromTheHostItNames) {
  peer().putDocument("tls.txt", "QUJD\r\nREVG\r\n.\r\n");
  auto fetch = [&](int port) {
    pointAt("https://127.0.0.1:" + std::to_string(port) + "/docs/tls.txt?mode=lines");
    zx::test::writeFile(filePath_, "");
    return zx::downloadExchange(env(), *control_, "user", "session", "1", "1");
  };
  ASSERT_EQ(fetch(peer().uploadPort()), 0);
  EXPECT_EQ(localFile(), "QUJDREVG");
  EXPECT_EQ(lastNote("secure"), "1");
  EXPECT_TRUE(boxes().empty());

  // A trusted certificate that names another host: the request never leaves.
  auto elsewhere = trustedServerNamedElsewhere();
  elsewhere->putDocument("tls.txt", "QUJD\r\n.\r\n");
  EXPECT_EQ(fetch(elsewhere->uploadPort()), -1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("OPEN ERROR|오류 응답을 보내 왔습니다.\n다시 시도 하십시오.\n[응답] : "
                             "The host name in the certificate is invalid or does not match",
                             0),
            0u)
      << boxes()[0];
  EXPECT_EQ(elsewhere->requestCount(), 0u);
}

TEST_F(DownloadExchange, LocalFileThatCannotBeOpenedIsRemovedBeforeConnecting) {
  unsigned before = peer().requestCount();
  // A link to nothing cannot be opened for writing in place, but it can be removed.
  std::filesystem::remove(filePath_);
  std::filesystem::create_symlink(filePath_ + ".nowhere", filePath_);
  pointAt(peer().downloadUrl("/docs/doc.txt"));
  EXPECT_EQ(zx::downloadExchange(env(), *control_, "user", "session", "1", "1"), -1);
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "파일생성오류|파일을 생성할 수 없습니다.\n디스크 여유 공간을 확인하시고, 이상이 없으면 다시 시도 하십시오."});
  EXPECT_FALSE(std::filesystem::is_symlink(filePath_)) << "the file the flow made is removed";
  EXPECT_EQ(peer().requestCount(), before);
}

TEST_F(DownloadExchange, ACancelConfirmedWhileTheServerKeepsSilentEndsTheWaitAtOnce) {
  using Clock = std::chrono::steady_clock;
  services.setTimeouts({.receiveMs = 60000});
  std::string document;
  for (int i = 0; i < 20000; ++i) document += "QUJDREVGQUJDREVG" + std::to_string(i) + "\n";
  peer().putDocument("silent.txt", document);
  std::vector<std::string> expected;
  // Silent before the answer, and silent half-way through the body.
  for (const char* path : {"/docs/silent.txt?mode=lines&hang=1", "/docs/silent.txt?mode=lines&stall=1"}) {
    zx::test::writeFile(filePath_, "");
    // Cancel and No keep the transfer waiting; Cancel again and Yes end it.
    unsigned before = peer().requestCount();
    clickCancelWhenStalled(before);
    user->answerBox(mb::IDNO);
    clickCancelWhenStalled(before);
    user->answerBox(mb::IDYES);
    auto start = Clock::now();
    EXPECT_EQ(download(path), -2) << path;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << path << ": ended by the cancel, not the 60 s limit";
    expected.insert(expected.end(), {"질문|취소 하겠습니까 ?", "질문|취소 하겠습니까 ?"});
    EXPECT_EQ(boxes(), expected) << path << ": the question twice and no error box";
    EXPECT_TRUE(progress_->cancelled);
    progress_->cancelled = false;
  }
  EXPECT_GT(localFile().size(), 0u) << "the lines read before the stall are kept for the flow to remove";
}
