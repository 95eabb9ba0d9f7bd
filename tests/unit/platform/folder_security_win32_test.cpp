// The access rules of the folders the installer makes, as the system reads
// the string that states them, and the one-time making of a private folder.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <sddl.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/folder_security.h"
#include "platform/win32/no_follow.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

std::wstring SidText(PSID sid) {
  LPWSTR text = nullptr;
  // "?" stands in for a SID that cannot be converted, so the comparisons below still print
  // something. The buffer from the conversion is freed with LocalFree.
  if (!::ConvertSidToStringSidW(sid, &text)) return L"?";
  std::wstring result = text;
  ::LocalFree(text);
  return result;
}

TEST(FolderSecurity, RulesAreThoseOfProgramFiles) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The rule string is parsed the way the system reads it. The descriptor must be freed with
  // LocalFree at the end.
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      win32::kProtectedFolderRules, SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "inherits from the parent";

  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  ASSERT_TRUE(::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
  // The owner must be the same SID as the second full-access rule below.
  EXPECT_EQ(SidText(owner), L"S-1-5-32-544");

  BOOL present = FALSE;
  PACL list = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
  ASSERT_TRUE(present && list != nullptr);
  struct Rule {
    std::wstring sid;
    ACCESS_MASK mask;
    bool operator==(const Rule&) const = default;
  };
  std::vector<Rule> rules;
  // Each rule must allow access and be inherited by both files and subfolders. INHERIT_ONLY_ACE
  // must be clear, so the rule applies to the folder itself as well.
  for (DWORD i = 0; i < list->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(::GetAce(list, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // For the folder, its subfolders and its files alike.
    EXPECT_EQ(
        ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE),
        OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    rules.push_back({SidText(&ace->SidStart), ace->Mask});
  }
  const ACCESS_MASK readAndExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
  // The list is compared in order, so there must be exactly three rules. The first two grant full
  // access, and the last grants only read and execute.
  EXPECT_EQ(rules, (std::vector<Rule>{{L"S-1-5-18", FILE_ALL_ACCESS},
                                      {L"S-1-5-32-544", FILE_ALL_ACCESS},
                                      {L"S-1-5-32-545", readAndExecute}}));
  ::LocalFree(descriptor);
}

TEST(FolderSecurity, AProtectedFolderIsMadeOnlyWhereNothingIs) {
  testing::TestFolder scratch;
  Platform& system = Platform::System();
  // Creation succeeds only where nothing exists yet. It fails on an existing folder and on a file.
  EXPECT_TRUE(system.CreateProtectedFolder(scratch.Path(u"private")));
  EXPECT_FALSE(system.CreateProtectedFolder(scratch.Path(u"private")));
  ASSERT_TRUE(system.WriteFile(scratch.Path(u"file"), Bytes{'x'}));
  EXPECT_FALSE(system.CreateProtectedFolder(scratch.Path(u"file")));
  EXPECT_TRUE(system.RemoveFolder(scratch.Path(u"private")));
  // A second removal fails because the folder is already gone.
  EXPECT_FALSE(system.RemoveFolder(scratch.Path(u"private")));
}

// Which paths the confinement to C:\Apps\Veziv looks after: those below
// the folder are checked; the folder, those on the way to it and those
// below it are made with the protected rules.
TEST(FolderSecurity, WhatTheConfinementCovers) {
  // Covers is true only for paths strictly below the folder, matched case-insensitively and
  // accepting "/" as a separator. Closes is also true for the folder itself, with or without a
  // trailing backslash, and for its ancestors. "Veziv2" and "Vez" do not match, so a match must
  // end at a whole path component, and another drive never matches.
  win32::Confinement confinement;
  confinement.Set(u"C:\\Apps\\Veziv\\");
  struct Case {
    std::u16string path;
    bool covered;
    bool closed;
  };
  const Case cases[] = {
      {u"C:\\Apps\\Veziv\\a.txt", true, true},
      {u"c:\\apps\\VEZIV\\docs\\readme.txt", true, true},
      {u"C:\\Apps\\Veziv/docs", true, true},
      {u"C:\\Apps\\Veziv", false, true},
      {u"C:\\Apps\\Veziv\\", false, true},
      {u"C:\\Apps", false, true},
      {u"C:\\Apps\\Veziv2\\a.txt", false, false},
      {u"C:\\Apps\\Vez", false, false},
      {u"C:\\Other\\a.txt", false, false},
      {u"D:\\Apps\\Veziv\\a.txt", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(confinement.Covers(c.path), c.covered) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(confinement.Closes(c.path), c.closed) << std::string(c.path.begin(), c.path.end());
  }
  // Setting an empty folder turns off both checks.
  confinement.Set(u"");
  EXPECT_FALSE(confinement.Covers(u"C:\\Apps\\Veziv\\a.txt"));
  EXPECT_FALSE(confinement.Closes(u"C:\\Apps"));
}

}  // namespace
}  // namespace veziv
