/*
 * Checks the MD5, Triple DES and Base64 functions with known vectors, with round trips, and by
 * comparing one result with OpenSSL called directly. An MD5 digest of a short text serves as the
 * 16-byte cipher key throughout. The rejection tests also look at the error text, so that an input
 * is refused for the expected reason.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace flick {
namespace {

// The loop variable is an unsigned char because a plain char may be negative from 0x80 up, and the
// shift would then give an index outside the table. Byte 0xd4 becomes "d4".
std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string hex(const crypto::Md5Digest& d) {
  return hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

TEST(Crypto, Md5Vectors) {
  EXPECT_EQ(hex(crypto::md5("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex(crypto::md5("gameData")), "3e40c24f654b5db313544900af53b5f7");
  EXPECT_EQ(hex(crypto::md5("abc")), "900150983cd24fb0d6963f7d28e17f72");  // RFC 1321
}

TEST(Crypto, TripleDesPadsEveryTextToTheNextBlockAndRoundTrips) {
  const crypto::Md5Digest key = crypto::md5("ZQ8P");
  // The lengths lie on both sides of the 8-byte block edges: 7 bytes pad to 8, but 8 bytes pad to
  // 16, because a full last block is followed by a whole block of padding.
  for (std::size_t n : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 1200u}) {
    const std::string plain(n, 'x');
    auto cipher = crypto::triple_des_ecb_encrypt(key, plain);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), (n / 8 + 1) * 8) << n;  // 1 to 8 padding bytes, always
    auto back = crypto::triple_des_ecb_decrypt(key, *cipher);
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(*back, plain);
  }
}

// The two-key bundle is three-key Triple DES with K3 = K1; ECB enciphers equal blocks equally.
TEST(Crypto, TripleDesIsThreeKeyDesWithTheFirstKeyRepeated) {
  const crypto::Md5Digest key = crypto::md5("ZQ8P");
  const std::string plain = "0123456789abcdef";
  auto cipher = crypto::triple_des_ecb_encrypt(key, plain);
  ASSERT_TRUE(cipher);

  unsigned char k3[24];
  // The digest's 16 bytes are K1 and K2, and its first 8 bytes are copied again to offsets 16 to
  // 23 as K3.
  std::copy(key.begin(), key.end(), k3);
  std::copy(key.begin(), key.begin() + 8, k3 + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, k3, nullptr), 1);
  unsigned char out[32];
  int n = 0, last = 0;
  // 16 bytes of text plus a whole padding block make 24, which fits the 32-byte buffer. The final
  // call writes behind the `n` bytes already there.
  ASSERT_EQ(EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(plain.data()), 16), 1);
  ASSERT_EQ(EVP_EncryptFinal_ex(ctx, out + n, &last), 1);
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(hex(*cipher), hex(std::string_view(reinterpret_cast<const char*>(out), n + last)));

  auto doubled = crypto::triple_des_ecb_encrypt(key, "ABCDEFGHABCDEFGH");
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->substr(0, 8), doubled->substr(8, 8));
}

TEST(Crypto, DecryptRejectsAnotherKeyAndBrokenLengths) {
  const auto cipher = crypto::triple_des_ecb_encrypt(crypto::md5("ZQ8P"), R"({"gold":10,"cash":20})");
  ASSERT_TRUE(cipher);
  std::string error;
  // ECB carries no check value, so another key shows up only as bad padding. Key and text are
  // fixed here, which makes the outcome the same on every run.
  EXPECT_FALSE(crypto::triple_des_ecb_decrypt(crypto::md5("ZQ8Q"), *cipher, &error));
  EXPECT_NE(error.find("bad padding"), std::string::npos) << error;
  // The 21-byte text enciphers to 24 bytes; one byte less is not a multiple of 8. The empty input
  // below is refused as well, since even an empty text enciphers to one block.
  EXPECT_FALSE(crypto::triple_des_ecb_decrypt(crypto::md5("ZQ8P"), cipher->substr(0, cipher->size() - 1), &error));
  EXPECT_NE(error.find("whole number"), std::string::npos) << error;
  EXPECT_FALSE(crypto::triple_des_ecb_decrypt(crypto::md5("ZQ8P"), "", &error));
}

TEST(Crypto, Base64RoundTripsTheRfcVectors) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(crypto::base64_encode(plain), encoded);
    auto back = crypto::base64_decode(encoded);
    ASSERT_TRUE(back) << encoded;
    EXPECT_EQ(*back, plain);
  }
  // The length is given because the first byte is zero: without it the string would end there and
  // be empty.
  const std::string bytes("\x00\xff\xfe\x80\x3e\x3f", 6);
  EXPECT_EQ(crypto::base64_encode(bytes), "AP/+gD4/");  // the standard alphabet's + and /
  EXPECT_EQ(*crypto::base64_decode("AP/+gD4/"), bytes);
}

TEST(Crypto, Base64RejectsEverythingButTheCanonicalForm) {
  // Covers missing and surplus padding, "=" before the end, white space, and the "-" and "_" of
  // the URL alphabet.
  for (const char* text : {"Zm9", "Zm9v\n", " Zm9v", "Zm=v", "Z===", "=Zm9", "Zm9v====", "Zm9-", "Zm9_", "Zm 9"}) {
    std::string error;
    EXPECT_FALSE(crypto::base64_decode(text, &error)) << text;
    EXPECT_NE(error.find("not Base64"), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
}  // namespace flick
