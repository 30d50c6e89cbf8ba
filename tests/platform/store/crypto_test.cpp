/*
 * Checks the crypto helpers against known answers, by round trips and with input they must refuse.
 * The MD5 digest of a short text serves as the cipher key, and ciphertext is compared in its
 * Base64 form, so those tests lean on several helpers at once. Functions that can fail return a
 * result that tests false, and some also fill an error text, which the tests search for the
 * reason.
 */
#include "platform/store/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace flick {
namespace {

std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Read as unsigned so that bytes from 0x80 up do not become negative indexes. The byte 0xd4
  // gives 13 and 4, written "d4".
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string hex(const crypto::Md5Digest& d) {
  // Views the digest in place with its length given, so a zero byte inside it does not cut it
  // short.
  return hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

TEST(Crypto, Md5Vectors) {
  EXPECT_EQ(hex(crypto::md5("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex(crypto::md5("gameData")), "3e40c24f654b5db313544900af53b5f7");
  EXPECT_EQ(hex(crypto::md5("abc")), "900150983cd24fb0d6963f7d28e17f72");  // RFC 1321
}

TEST(Crypto, TripleDesPadsEveryTextToTheNextBlockAndRoundTrips) {
  const crypto::Md5Digest key = crypto::md5("ZQ8P");
  // The lengths lie on both sides of the 8-byte block edge: 7 grows to 8, but 8 grows to 16,
  // because a full last block still gets a whole block of padding. 1200 becomes 1208.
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

// Known answers of the two-key bundle (openssl enc -des-ede-ecb -K <md5 of "ZQ8P"> -nosalt | base64):
// the bytes every earlier build of the game wrote. ECB enciphers equal blocks equally, and the
// last line is the whole padding block of an empty text.
TEST(Crypto, TripleDesGivesTheBytesOfTheRecordsAlreadyStored) {
  const crypto::Md5Digest key = crypto::md5("ZQ8P");
  // Checked on its own, so that a change in the key shows up as such and not only as wrong
  // ciphertext.
  EXPECT_EQ(hex(key), "276dfebb7478482030cfa347fbad0ce9");
  // The last text fills 24 bytes, which Base64 writes as 32 characters without a remainder, so its
  // padding block appears as the same "jtX1Z/I8anI=" that the empty text gives.
  const std::pair<std::string, const char*> vectors[] = {
      {"", "jtX1Z/I8anI="},
      {"x", "1LZP0sZhIcs="},
      {R"({"abcdefghij":1})", "MQLxqNeYa/QUeYgIAueXZY7V9WfyPGpy"},
      {R"({"gold":10,"cash":20})", "x46jZVBdYfDfcsENeSVFFcv02TZ2Fl+z"},
      {"ABCDEFGHABCDEFGHABCDEFGH", "6h5m5RGrR0bqHmblEatHRuoeZuURq0dGjtX1Z/I8anI="},
  };
  for (const auto& [plain, stored] : vectors) {
    auto cipher = crypto::triple_des_ecb_encrypt(key, plain);
    ASSERT_TRUE(cipher) << plain;
    EXPECT_EQ(crypto::base64_encode(*cipher), stored) << plain;
    // Decrypts the stored form and not the fresh cipher, so reading existing records is tested
    // apart from writing them.
    auto back = crypto::triple_des_ecb_decrypt(key, *crypto::base64_decode(stored));
    ASSERT_TRUE(back) << stored;
    EXPECT_EQ(*back, plain);
  }
}

// RFC 4231 test cases 1 and 2, and a key longer than SHA-256's block (case 6).
TEST(Crypto, HmacSha256Vectors) {
  auto hmac = [](std::string_view key, std::string_view data) {
    const crypto::Sha256Digest d = crypto::hmac_sha256(key, data);
    return hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
  };
  EXPECT_EQ(hmac(std::string(20, '\x0b'), "Hi There"),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(hmac("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // HMAC first hashes a key longer than the 64-byte block; these 131 bytes take that path, which
  // the two short keys above do not.
  EXPECT_EQ(hmac(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(Crypto, RandomBytesFillTheWholeBuffer) {
  // Two draws of 64 bytes agreeing, or one staying all zero, would be a broken source.
  std::string a(64, '\0'), b(64, '\0');
  ASSERT_TRUE(crypto::random_bytes(a.data(), a.size()));
  ASSERT_TRUE(crypto::random_bytes(b.data(), b.size()));
  EXPECT_NE(a, b);
  EXPECT_NE(a, std::string(64, '\0'));
}

TEST(Crypto, DecryptRejectsAnotherKeyAndBrokenLengths) {
  const auto cipher = crypto::triple_des_ecb_encrypt(crypto::md5("ZQ8P"), R"({"gold":10,"cash":20})");
  ASSERT_TRUE(cipher);
  std::string error;
  // The wrong key shows only in the padding after decryption. Another key can leave valid padding
  // by chance, so the test depends on this fixed pair of key and text.
  EXPECT_FALSE(crypto::triple_des_ecb_decrypt(crypto::md5("ZQ8Q"), *cipher, &error));
  EXPECT_NE(error.find("bad padding"), std::string::npos) << error;
  // The 21 characters encrypt to 24 bytes; with one cut off, 23 is no multiple of 8.
  EXPECT_FALSE(crypto::triple_des_ecb_decrypt(crypto::md5("ZQ8P"), cipher->substr(0, cipher->size() - 1), &error));
  EXPECT_NE(error.find("whole number"), std::string::npos) << error;
  // Zero is a multiple of 8, but padding makes even an empty text 8 bytes long, so empty
  // ciphertext is refused as well.
  EXPECT_FALSE(crypto::triple_des_ecb_decrypt(crypto::md5("ZQ8P"), "", &error));
}

TEST(Crypto, Base64RoundTripsTheRfcVectors) {
  // Lengths 0 to 6 cover each remainder by 3: one byte left over ends in "==", two in "=", none
  // without padding.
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
  // The length is given because the first byte is zero, which would otherwise end the string at
  // once.
  const std::string bytes("\x00\xff\xfe\x80\x3e\x3f", 6);
  EXPECT_EQ(crypto::base64_encode(bytes), "AP/+gD4/");  // the standard alphabet's + and /
  EXPECT_EQ(*crypto::base64_decode("AP/+gD4/"), bytes);
}

TEST(Crypto, Base64RejectsEverythingButTheCanonicalForm) {
  // Covers wrong lengths, white space, misplaced or surplus "=" and the URL alphabet's - and _.
  // "Zm 9" has four characters, so a check of the length alone would let it pass.
  for (const char* text : {"Zm9", "Zm9v\n", " Zm9v", "Zm=v", "Z===", "=Zm9", "Zm9v====", "Zm9-", "Zm9_", "Zm 9"}) {
    // Fresh for each text, so a message from the one before cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(crypto::base64_decode(text, &error)) << text;
    EXPECT_NE(error.find("not Base64"), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
}  // namespace flick
