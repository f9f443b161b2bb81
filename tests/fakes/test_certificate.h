// Test TLS material made at test time: a throw-away certificate authority and a server
// certificate for 127.0.0.1 and localhost signed by it, written as PEM files into a fresh
// temporary folder that is removed again on destruction.
#pragma once

#include <filesystem>
#include <string>

namespace lumapost::testing {

class TestCertificate {
 public:
  TestCertificate();  // aborts the test program when OpenSSL fails
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  std::string ca_file() const { return (dir_ / "ca.pem").string(); }
  std::string cert_file() const { return (dir_ / "server.pem").string(); }
  std::string key_file() const { return (dir_ / "server-key.pem").string(); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace lumapost::testing
