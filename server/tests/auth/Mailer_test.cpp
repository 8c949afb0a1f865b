/*
 * Checks what happens to mail when no SMTP server is set, and how a message is rendered. The
 * fixture gives each test its own temporary folder; the mailer writes into an outbox below it and
 * the test reads the files back from disk. Rendering is also tested alone through the static
 * render, which needs no mailer object.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "auth/Mailer.h"

namespace veltumo::auth {
namespace {

class MailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mailer-XXXXXX").string();
    // mkdtemp replaces the six X characters inside pattern itself, so dir_ can be set only after
    // the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(MailerTest, WithoutSmtpEachMailBecomesAPrivateEmlFileInTheOutbox) {
  // The outbox folder is not created here, so the mailer has to make it before its first write.
  Mailer mailer(SmtpSettings{}, dir_ / "outbox");
  MailMessage message{
      "ana@example.com", "Your Veltumo sign-in link",
      "Follow this link:\n\nhttp://127.0.0.1:1/auth/v1/verify?token=t&type=magiclink\n",
      "http://127.0.0.1:1/auth/v1/verify?token=t&type=magiclink"};
  ASSERT_TRUE(mailer.send(message));
  ASSERT_TRUE(mailer.send(message));

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "outbox")) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 2u) << "two mails never share a file";
  for (const auto& file : files) {
    EXPECT_EQ(file.extension(), ".eml");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("To: ana@example.com\r\n"), std::string::npos);
    // The blank line ends the headers. Each \n of the body must come out as \r\n, so \n\n becomes
    // \r\n\r\n.
    EXPECT_NE(text.str().find("\r\n\r\nFollow this link:\r\n\r\nhttp://127.0.0.1:1/auth/v1/"
                              "verify?token=t&type=magiclink\r\n"),
              std::string::npos);
  }
}

TEST_F(MailerTest, HeaderValuesCannotAddHeaders) {
  const std::string rendered = Mailer::render(
      {"ana@example.com\r\nBcc: eve@example.com", "Hello\r\nBcc: eve@example.com", "body", ""},
      "Veltumo <no-reply@example.com>");
  const std::string headers = rendered.substr(0, rendered.find("\r\n\r\n"));
  EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos);
  // CR and LF each become one space, hence the two spaces after Hello. The text stays in the
  // subject but can no longer start a line.
  EXPECT_NE(headers.find("Subject: Hello  Bcc: eve@example.com\r\n"), std::string::npos);
}

}  // namespace
}  // namespace veltumo::auth
