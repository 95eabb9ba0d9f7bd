// The installer's own resources, as this build delivers them (the compiled-in
// table natively, the PE resources of unit-tests.exe under Wine), read back
// through the platform and unpacked with the installer's own reader and
// decoder: what the language step will do with them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec/gzip.h"
#include "install/payload.h"
#include "platform/platform.h"

namespace veziv {
namespace {

// Starts with one empty entry and opens a new one at each CR LF pair, so text with n pairs gives
// n+1 entries. Text ending in CR LF therefore ends with an empty entry, while a lone CR or LF
// stays inside its entry.
std::vector<std::string> SplitAtCrLf(const Bytes& bytes) {
  std::vector<std::string> entries(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      entries.emplace_back();
      ++i;
    } else {
      entries.back().push_back(static_cast<char>(bytes[i]));
    }
  }
  return entries;
}

// Each CUSTOM resource is expected to hold a multiple of 4 bytes. It is cut at its trailer, losing
// at most 7 bytes, and then gunzipped in place. A missing resource records a failure and gives
// empty bytes, so the caller's size checks fail instead of reading nothing.
Bytes UnpackText(int number) {
  std::optional<Bytes> resource = Platform::System().Resource(u"CUSTOM", number);
  if (!resource) {
    ADD_FAILURE() << "no CUSTOM " << number;
    return {};
  }
  EXPECT_EQ(resource->size() % 4, 0u) << number;
  Bytes bytes = *resource;
  EXPECT_TRUE(CutAtTrailer(bytes)) << number;
  // The resource still holds the uncut bytes, so the difference is what the cut removed: trailer
  // plus padding.
  EXPECT_LE(resource->size() - bytes.size(), 7u) << "trailer and padding of " << number;
  Cls_GZip gzip;
  EXPECT_TRUE(gzip.UnPack(bytes)) << number;
  return bytes;
}

TEST(BuiltResources, InterfaceTextsUnpackToFifteenLines) {
  for (int number : {101, 102, 103}) {
    SCOPED_TRACE(number);
    const std::vector<std::string> entries = SplitAtCrLf(UnpackText(number));
    // Fifteen lines, each ending in CR LF, split into 16 entries: 15 non-empty ones and the empty
    // one after the last pair.
    ASSERT_EQ(entries.size(), 16u);
    EXPECT_EQ(entries[15], "");
    for (int i = 0; i < 15; ++i) EXPECT_NE(entries[i], "") << "entry " << i;
  }
  const std::vector<std::string> english = SplitAtCrLf(UnpackText(102));
  ASSERT_EQ(english.size(), 16u);
  EXPECT_EQ(english[0], "Installation of program:");
  EXPECT_EQ(english[3], "Begin");
  EXPECT_EQ(english[13], "Zodaz programm after installation");
}

TEST(BuiltResources, LicencesUnpackWithinTheirSizeRange) {
  for (int number : {201, 202, 203}) {
    SCOPED_TRACE(number);
    const Bytes licence = UnpackText(number);
    // Bounds on the unpacked byte count and at least 45 entries, that is, at least 44 CR LF pairs.
    EXPECT_GE(licence.size(), 2544u);
    EXPECT_LE(licence.size(), 2846u);
    EXPECT_GE(SplitAtCrLf(licence).size(), 45u);
  }
}

TEST(BuiltResources, WelcomeSoundIsThePaddedWaveFile) {
  std::optional<Bytes> wave = Platform::System().Resource(u"WAVE", 1);
  ASSERT_TRUE(wave);
  ASSERT_EQ(wave->size(), 59300u);
  // The RIFF header puts "RIFF" at offset 0 and the form type "WAVE" at offset 8. The last two of
  // the 59,300 bytes are expected to be zero.
  EXPECT_EQ(std::memcmp(wave->data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wave->data() + 8, "WAVE", 4), 0);
  EXPECT_EQ((*wave)[59298], 0);
  EXPECT_EQ((*wave)[59299], 0);
}

// Numbers and type names the build does not carry give no value rather than empty bytes.
TEST(BuiltResources, AbsentNumbersAndTypesGiveNothing) {
  EXPECT_FALSE(Platform::System().Resource(u"CUSTOM", 104));
  EXPECT_FALSE(Platform::System().Resource(u"CUSTOM", 1));
  EXPECT_FALSE(Platform::System().Resource(u"WAVE", 2));
  EXPECT_FALSE(Platform::System().Resource(u"SOUND", 1));
}

}  // namespace
}  // namespace veziv
