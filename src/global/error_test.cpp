/*
 * Pins names and numbers of the error set, the errno mapping, and how Result and Status hand
 * errors up, with half() and quarter() as small steps that can fail.
 */
#include "global/error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "global/result.h"

namespace tolvik {
namespace {

TEST(ErrorSet, NamesAndNumbers) {
  EXPECT_EQ(errorName(Error::None), "None");
  EXPECT_EQ(static_cast<int>(Error::OutOfMemory), 1);
  EXPECT_EQ(errorName(static_cast<Error>(117)), "Unusable");
  EXPECT_EQ(errorName(Error::SynaxError), "SynaxError");
  EXPECT_EQ(static_cast<int>(Error::SynaxError), 110);
  EXPECT_EQ(errorName(Error::EACCESS), "EACCESS");
  // The enumerator ends in an underscore because ENOENT is a macro from cerrno; the printed name
  // drops it.
  EXPECT_EQ(errorName(Error::ENOENT_), "ENOENT");
  EXPECT_EQ(static_cast<int>(Error::ENOTDIR_), 84);
  EXPECT_EQ(errorName(Error::SystemCannotYield), "SystemCannotYield");
  EXPECT_EQ(static_cast<int>(Error::SystemCannotYield), 126);
  EXPECT_EQ(errorName(Error::JSBundleCodePastEnd), "JSBundleCodePastEnd");
  // Tied to kErrorCount rather than written out, so the two have to change together.
  EXPECT_EQ(static_cast<int>(Error::JSBundleCodePastEnd), kErrorCount);
}

TEST(ErrorSet, ErrnoMapping) {
  EXPECT_EQ(errorFromErrno(ENOENT), Error::FileNotFound);
  EXPECT_EQ(errorFromErrno(EACCES), Error::AccessDenied);
  EXPECT_EQ(errorFromErrno(ENAMETOOLONG), Error::NameTooLong);
  EXPECT_EQ(errorFromErrno(ELOOP), Error::SymLinkLoop);
  EXPECT_EQ(errorFromErrno(EMFILE), Error::ProcessFdQuotaExceeded);
  EXPECT_EQ(errorFromErrno(12345), Error::Unexpected);
}

Result<int> half(int x) {
  if (x % 2) return Error::InvalidArgument;
  return x / 2;
}
// For 8 the halves are 4 and 2. For 6 the first half is 3, the second step fails, and out keeps
// its old value.
Status quarter(int x, int& out) {
  auto h = half(x);
  TOLVIK_TRY(h);
  auto q = half(*h);
  TOLVIK_TRY(q);
  out = *q;
  return {};
}

TEST(ErrorSet, ResultCarriesValueOrError) {
  int out = 0;
  EXPECT_TRUE(quarter(8, out).ok());
  EXPECT_EQ(out, 2);
  EXPECT_EQ(quarter(6, out).error(), Error::InvalidArgument);
  Result<std::string> s = std::string("abc");
  Result<std::string> t = s;
  EXPECT_EQ(*t, "abc");
  // Assigning the error destroys the string t held before.
  t = Error::FileNotFound;
  EXPECT_FALSE(t.ok());
}

}  // namespace
}  // namespace tolvik
