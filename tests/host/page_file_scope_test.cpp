// What an allowed page reaches through zorvax --native-messaging: its own folders at once,
// anything else only after the user's answer in the path question, the configuration never.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "native_frames_io.h"
#include "peer_process.h"
#include "support/zx_test.h"

namespace zx {
namespace {

using hosttest::frame;
using hosttest::replies;
using nlohmann::json;
using test::runCommand;
namespace fs = std::filesystem;

const std::string kOrigin = "http://127.0.0.1:8123";
const char* const kDeny = "{\"press\": 2, \"dialog\": 302, \"when\": \"modal\"}\n";
const char* const kAllowOnce = "{\"press\": 3024, \"dialog\": 302, \"when\": \"modal\"}\n";
const char* const kAlwaysForThisFolder = "{\"press\": 3025, \"dialog\": 302, \"when\": \"modal\"}\n";

std::string real(const std::string& path) { return fs::weakly_canonical(path).string(); }

// The documents the server stored (not the forms beside them).
std::vector<fs::path> storedDocuments(const zxtest::PeerProcess& peer) {
  std::vector<fs::path> documents;
  if (!fs::exists(peer.stateDir() / "uploads")) return documents;
  for (const auto& file : peer.uploads())
    if (file.extension() != ".form") documents.push_back(file);
  return documents;
}

class PageFileScope : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(user + "/Downloads");
    fs::create_directories(user + "/.ssh");
    fs::create_directories(temporary);
    test::writeFile(victim, "the user's notes");
    ASSERT_EQ(zorvax("allow-origin " + kOrigin).status, 0);
  }

  // The user's home, its download folder and the temporary folder are the test's own.
  std::string environment() const {
    return "env HOME=" + user + " XDG_CONFIG_HOME=" + user + "/.config TMP=" + temporary + " ";
  }
  test::CommandResult zorvax(const std::string& arguments) {
    return runCommand(environment() + test::binary("zorvax") + " --home " + home.path() + " " + arguments);
  }
  // The page's statements on its one control, after creating it, each answered before the next
  // is sent (the page lives until its last reply); their replies. `answers`: the scripted
  // user's lines, or none for a host without a display.
  std::vector<json> page(const std::vector<json>& statements, const std::string& answers = "") {
    std::vector<std::string> frames{frame(json{{"id", 0}, {"origin", kOrigin}, {"create", true}})};
    int id = 0;
    for (json statement : statements) {
      statement["id"] = ++id;
      statement["control"] = 1;
      statement["origin"] = kOrigin;
      frames.push_back(frame(statement));
    }
    std::string ui = "--ui=console";
    if (!answers.empty() || scripted) {
      test::writeFile(home.file("answers.jsonl"), answers);
      ui = "--ui=script:" + home.file("answers.jsonl") + " --ui-log " + home.file("ui.log");
    }
    auto all = hosttest::converse(environment() + test::binary("zorvax") + " --home " + home.path() + " " + ui +
                                      " --native-messaging chrome-extension://test/ 2>" + home.file("err"),
                                  frames);
    EXPECT_EQ(all.size(), statements.size() + 1) << test::readFile(home.file("err"));
    if (!all.empty()) all.erase(all.begin());
    all.resize(statements.size());
    return all;
  }
  static json set(const std::string& name, const std::string& value) { return {{"set", name}, {"value", value}}; }
  static json get(const std::string& name) { return {{"get", name}}; }
  static json call(const std::string& name, json args = json::array()) { return {{"call", name}, {"args", args}}; }
  // How many path questions the scripted user was shown.
  int questions() {
    const std::string log = fs::exists(home.file("ui.log")) ? test::readFile(home.file("ui.log")) : "";
    int count = 0;
    for (size_t at = log.find("\"text\":\"302\""); at != std::string::npos; at = log.find("\"text\":\"302\"", at + 1)) ++count;
    return count;
  }

  test::TempDir root;
  test::TempDir home;
  const std::string user = root.file("user");
  const std::string downloads = user + "/Downloads";
  const std::string temporary = root.file("tmp");
  const std::string victim = user + "/notes.txt";
  bool scripted = false;
};

TEST_F(PageFileScope, APageCannotOverwriteOrDeleteTheUsersFilesOutsideItsScope) {
  // No display: refused at once.
  auto r = page({set("dialog", "0"), set("Filename", victim), call("saveFile", {"overwritten"}), call("removeFile")});
  EXPECT_EQ(r[2]["result"], -1);
  EXPECT_EQ(test::readFile(victim), "the user's notes");

  // The question answered Deny.
  r = page({set("dialog", "0"), set("Filename", victim), call("saveFile", {"overwritten"})}, kDeny);
  EXPECT_EQ(r[2]["result"], -1);
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(test::readFile(victim), "the user's notes");
}

TEST_F(PageFileScope, APageCannotSendAPrivateKeyAndTheServerStoresNothing) {
  zxtest::PeerProcess peer;
  fs::copy_file(peer.certificate(), home.file("ca.pem"));
  test::writeFile(user + "/.ssh/id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  const std::vector<json> upload = {set("url", peer.uploadUrl("/upload")), set("dialog", "0"),
                                    set("Filename", user + "/.ssh/id_rsa"), call("upload", {"u", "0", "0"})};
  EXPECT_EQ(page(upload)[3]["result"], -1);
  EXPECT_EQ(page(upload, kDeny)[3]["result"], -1);
  EXPECT_EQ(questions(), 1);
  EXPECT_TRUE(storedDocuments(peer).empty());

  // The same upload from the download folder goes.
  test::writeFile(downloads + "/report.txt", "report");
  auto r = page({set("url", peer.uploadUrl("/upload")), set("dialog", "0"), set("Filename", downloads + "/report.txt"),
                 call("upload", {"u", "0", "0"})});
  EXPECT_EQ(r[3]["result"], 0);
  ASSERT_EQ(storedDocuments(peer).size(), 1u);
  EXPECT_EQ(test::readFile(storedDocuments(peer)[0].string()), "report");
}

TEST_F(PageFileScope, InsideItsScopeAPageWritesWithoutAQuestion) {
  auto r = page({set("dialog", "0"), set("Filename", downloads + "/a.txt"), call("saveFile", {"in downloads"}),
                 set("Filename", temporary + "/b.txt"), call("saveFile", {"in temp"}), set("Filename", ""),
                 call("saveFile", {"fresh"}), get("Filename")});
  EXPECT_EQ(r[2]["result"], 0);
  EXPECT_EQ(r[4]["result"], 0);
  EXPECT_EQ(r[6]["result"], 0);
  EXPECT_EQ(test::readFile(downloads + "/a.txt"), "in downloads");
  EXPECT_EQ(test::readFile(temporary + "/b.txt"), "in temp");
  EXPECT_EQ(test::readFile(r[7]["result"].get<std::string>()), "fresh");
}

TEST_F(PageFileScope, APathTheUserPickedInTheFileDialogIsThePages) {
  const std::string picked = user + "/picked.txt";
  auto r = page({set("dialog", "1"), call("saveFile", {"first"}), set("dialog", "0"), set("Filename", picked),
                 call("saveFile", {"second"})},
                "{\"file\": \"" + picked + "\"}\n");
  EXPECT_EQ(r[1]["result"], 0);
  EXPECT_EQ(r[4]["result"], 0);
  EXPECT_EQ(questions(), 0);
  EXPECT_EQ(test::readFile(picked), "second");
}

TEST_F(PageFileScope, AllowOnceAllowsOnceAndAlwaysForThisFolderIsRemembered) {
  fs::create_directories(user + "/docs/sub");
  const auto write = [&](const std::string& path) {
    return std::vector<json>{set("dialog", "0"), set("Filename", path), call("saveFile", {path})};
  };
  scripted = true;
  EXPECT_EQ(page(write(user + "/docs/a.txt"), kAllowOnce)[2]["result"], 0);
  EXPECT_EQ(page(write(user + "/docs/b.txt"), "")[2]["result"], -1) << "nobody acting denies";
  EXPECT_EQ(questions(), 2);
  EXPECT_FALSE(fs::exists(user + "/docs/b.txt"));

  EXPECT_EQ(page(write(user + "/docs/b.txt"), kAlwaysForThisFolder)[2]["result"], 0);
  EXPECT_EQ(page(write(user + "/docs/sub/c.txt"), "")[2]["result"], 0);
  EXPECT_EQ(questions(), 3);
  const std::string granted = "  folder " + real(user + "/docs") + "\n";
  EXPECT_EQ(zorvax("origins").out, kOrigin + " allow\n" + granted);

  EXPECT_EQ(zorvax("forget-origin " + kOrigin).status, 0);
  EXPECT_EQ(zorvax("origins").out, "");
  ASSERT_EQ(zorvax("allow-origin " + kOrigin).status, 0);
  scripted = false;
  EXPECT_EQ(page(write(user + "/docs/d.txt"))[2]["result"], -1) << "the grant went with the origin";
}

TEST_F(PageFileScope, LinksAndDotDotAreJudgedByWhereTheyLead) {
  fs::create_symlink(victim, downloads + "/looks-inside.txt");
  auto r = page({set("dialog", "0"), set("Filename", downloads + "/looks-inside.txt"), call("saveFile", {"through a link"}),
                 set("Filename", downloads + "/../notes.txt"), call("saveFile", {"through .."})});
  EXPECT_EQ(r[2]["result"], -1);
  EXPECT_EQ(r[4]["result"], -1);
  EXPECT_EQ(test::readFile(victim), "the user's notes");

  // A link inside that leads inside stays inside.
  test::writeFile(downloads + "/target.txt", "old");
  fs::create_symlink(downloads + "/target.txt", downloads + "/alias.txt");
  r = page({set("dialog", "0"), set("Filename", downloads + "/alias.txt"), call("saveFile", {"new"})});
  EXPECT_EQ(r[2]["result"], 0);
  EXPECT_EQ(test::readFile(downloads + "/target.txt"), "new");
}

}  // namespace
}  // namespace zx
