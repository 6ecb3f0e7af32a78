// Libraries opened at run time: the first name that opens wins, a library that is nowhere is
// the loader's reason, and a table of functions names the first one the library lacks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "base/SharedLibrary.hpp"

namespace {

TEST(SharedLibrary, TheFirstNameThatOpensIsTakenAndAMissingLibraryIsTheLoadersReason) {
    std::string error;
    EXPECT_EQ(eng::openSharedLibrary({"libpb-no-such-library.so.9"}, error), nullptr);
    EXPECT_NE(error.find("libpb-no-such-library.so.9"), std::string::npos) << error;

    void* zlib = eng::openSharedLibrary({"libpb-no-such-library.so.9", "libz.so.1"}, error);
    ASSERT_NE(zlib, nullptr) << error;
    EXPECT_TRUE(error.empty()) << error;

    decltype(&::zlibVersion) version = nullptr;
    decltype(&::crc32) checksum = nullptr;
    void (*missing)() = nullptr;
    std::string lacking;
    eng::lookUpFunction(zlib, "zlibVersion", version, lacking);
    eng::lookUpFunction(zlib, "pb_no_such_function", missing, lacking);
    eng::lookUpFunction(zlib, "crc32", checksum, lacking);
    eng::lookUpFunction(zlib, "pb_nor_this_one", missing, lacking);
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), zlibVersion()) << "the same library the program links";
    EXPECT_NE(checksum, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(lacking, "pb_no_such_function") << "the first one lacking";
}

}  // namespace
