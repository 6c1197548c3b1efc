// Native files and assets: the data directory's place, saving through a rename, and
// asset paths that cannot leave the assets folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/native/native_assets.h"
#include "platform/native/native_storage.h"
#include "platform/native/system_clock.h"

namespace tabrilo {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // holds the real name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tabrilo-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() {
    // The error_code overload reports a failure instead of throwing; an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An empty value counts as not set. The first choice is used as it stands, while the other two get
// the game's own folder appended.
TEST(DataDir, ChosenFromTheEnvironmentInOrder) {
  struct Case {
    const char *tabrilo, *xdg, *home, *want;
  } cases[] = {
      {"/t", "/x", "/h", "/t"},
      {"", "/x", "/h", "/x/tabrilo"},
      {"", "", "/h", "/h/.local/share/tabrilo"},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_data_dir(c.tabrilo, c.xdg, c.home), c.want);
}

TEST(NativeStorage, SavesThroughATemporaryFileIntoANewDirectory) {
  TempDir tmp;
  std::string dir = tmp.path() + "/deep/data";  // created on the first write
  NativeStorage s(dir);
  EXPECT_FALSE(s.exists("p.save"));
  EXPECT_FALSE(s.read("p.save").has_value());
  // The explicit length keeps the zero byte and what follows it; built from the bare literal, the
  // string would end after "a".
  ASSERT_TRUE(s.write("p.save.tmp", std::string("a\0b", 3)));
  ASSERT_TRUE(s.flush("p.save.tmp"));
  ASSERT_EQ(s.rename("p.save.tmp", "p.save"), Renamed::durable);
  EXPECT_FALSE(s.exists("p.save.tmp"));
  EXPECT_EQ(s.read("p.save").value_or(""), std::string("a\0b", 3));
  // A rename replaces the old file whole.
  ASSERT_TRUE(s.write("p.save.tmp", "new"));
  ASSERT_EQ(s.rename("p.save.tmp", "p.save"), Renamed::durable);
  EXPECT_EQ(s.read("p.save").value_or(""), "new");
  EXPECT_EQ(s.path_of("p.save"), dir + "/p.save");
  EXPECT_TRUE(s.persist());
}

TEST(NativeStorage, RefusesNamesThatLeaveTheDirectoryAndReportsFailures) {
  TempDir tmp;
  NativeStorage s(tmp.path() + "/d");
  // Only plain file names are accepted: the list covers the empty name, the directory itself, its
  // parent, a subfolder and an absolute path.
  for (const char* bad : {"", ".", "..", "../escape", "a/b", "/etc/passwd"}) {
    EXPECT_FALSE(s.write(bad, "x")) << bad;
    EXPECT_FALSE(s.exists(bad)) << bad;
    EXPECT_EQ(s.rename("x", bad), Renamed::failed) << bad;
    EXPECT_FALSE(s.remove(bad)) << bad;
  }
  // This is where "../escape" would have landed from the storage's directory "d", so the disk is
  // checked as well as the answer.
  EXPECT_FALSE(fs::exists(tmp.path() + "/escape"));
  EXPECT_FALSE(s.flush("missing"));
  EXPECT_EQ(s.rename("missing", "other"), Renamed::failed);
  // Removing a file that is not there succeeds, since the wanted state already holds; a refused
  // name, above, answers false.
  EXPECT_TRUE(s.remove("missing"));
  // A directory where the file should be cannot be read or written as one.
  fs::create_directories(tmp.path() + "/d/sub");
  EXPECT_FALSE(s.exists("sub"));
  EXPECT_FALSE(s.read("sub").has_value());
  EXPECT_FALSE(s.write("sub", "x"));
}

TEST(NativeStorage, ListsAndRemovesItsFiles) {
  TempDir tmp;
  NativeStorage s(tmp.path() + "/d");
  EXPECT_TRUE(s.names().empty());  // no directory yet
  ASSERT_TRUE(s.write("a", "1"));
  ASSERT_TRUE(s.write("b", "2"));
  // A subfolder beside the files shows that names() lists files only.
  fs::create_directories(tmp.path() + "/d/sub");
  std::vector<std::string> names = s.names();
  // Directory entries come in no fixed order, so they are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(s.remove("a"));
  EXPECT_FALSE(s.exists("a"));
  EXPECT_EQ(s.names(), std::vector<std::string>{"b"});
}

// Each step of a save failing as a disk fails; every answer says what is on the disk.
TEST(NativeStorage, EachStepOfASaveCanFailAndSaysWhatItLeft) {
  struct Case {
    DiskStep step;
    const char* left_in_temp;  // the temporary file after the write, "-" for none
    // What a separate flush call answers after the write, whether or not that write succeeded.
    bool flushed;
    Renamed renamed;
  };
  // A failed write step leaves part of the bytes, "new-". A failed flush step leaves them all, yet
  // write still answers false. The fsync step belongs to the storage's flush call. A failed sync
  // comes after the file has taken its new name, hence unsynced rather than failed.
  const Case cases[] = {
      {DiskStep::write, "new-", true, Renamed::durable},
      {DiskStep::flush, "new-bytes", true, Renamed::durable},
      {DiskStep::fsync, "new-bytes", false, Renamed::durable},
      {DiskStep::rename, "new-bytes", true, Renamed::failed},
      {DiskStep::sync, "new-bytes", true, Renamed::unsynced},
  };
  for (const Case& k : cases) {
    TempDir tmp;
    bool broken = true;
    // The hook answers true to make a step fail. It captures `broken` by reference, so the fault
    // can be lifted later on the same storage.
    NativeStorage s(tmp.path(), [&](DiskStep step) { return broken && step == k.step; });
    // The temporary stream closes at the end of the statement, so "old" is on file before the save
    // begins.
    std::ofstream(tmp.path() + "/p") << "old";
    bool wrote = s.write("p.tmp", "new-bytes");
    EXPECT_EQ(wrote, k.step != DiskStep::write && k.step != DiskStep::flush);
    EXPECT_EQ(s.read("p.tmp").value_or("-"), k.left_in_temp);
    EXPECT_EQ(s.flush("p.tmp"), k.flushed);
    Renamed r = s.rename("p.tmp", "p");
    EXPECT_EQ(r, k.renamed);
    // Rename does not look at how the earlier steps went: in the first row the cut-off "new-"
    // replaces "old". A caller must therefore check write and flush before it renames. Only a
    // failed rename keeps the old contents.
    EXPECT_EQ(s.read("p").value_or(""), r == Renamed::failed ? "old" : k.left_in_temp);
    EXPECT_EQ(s.exists("p.tmp"), r == Renamed::failed);
    EXPECT_EQ(s.sync(), k.step != DiskStep::sync);
    // With the fault lifted, the same storage syncs again: an earlier failure is not remembered.
    broken = false;
    EXPECT_TRUE(s.sync());
  }
}

TEST(NativeStorage, ADataDirectoryThatCannotBeMadeFailsEveryWrite) {
  TempDir tmp;
  std::ofstream(tmp.path() + "/file") << "in the way";
  // A directory cannot be created below a regular file, so this fails whatever rights the test
  // runs with.
  NativeStorage s(tmp.path() + "/file/data");  // a file stands where the folder would go
  EXPECT_FALSE(s.write("p.save", "x"));
  EXPECT_FALSE(s.flush("p.save"));
  EXPECT_FALSE(s.exists("p.save"));
}

TEST(AssetPaths, StayInsideTheAssetsFolder) {
  struct Case {
    const char *path, *want;
  } cases[] = {
      {"materials/wheel.svg", "materials/wheel.svg"},
      {"assets/materials/wheel.svg", "materials/wheel.svg"},
      {"DejaVuSans.ttf", "DejaVuSans.ttf"},
      {"", ""},
      {"assets/", ""},
      {"/etc/passwd", ""},
      {"../secret", ""},
      {"materials/../../secret", ""},
      {"materials/./wheel.svg", ""},
      {"materials//wheel.svg", ""},
      {"materials\\wheel.svg", ""},
  };
  // An empty result means refused. One leading "assets/" is dropped; paths with dot segments,
  // doubled slashes or backslashes are refused rather than tidied up, even
  // "materials/./wheel.svg", which would stay inside.
  for (const Case& c : cases) EXPECT_EQ(asset_relative_path(c.path), c.want) << c.path;
}

TEST(NativeAssets, ReadsFilesOnlyInsideItsRoot) {
  TempDir tmp;
  fs::create_directories(tmp.path() + "/assets/materials");
  std::ofstream(tmp.path() + "/assets/materials/a.txt") << "inside";
  // The file really exists, so the empty answer for "../outside.txt" comes from the path being
  // refused and not from a missing file.
  std::ofstream(tmp.path() + "/outside.txt") << "outside";
  NativeAssets assets(tmp.path() + "/assets");
  EXPECT_EQ(assets.read("materials/a.txt").value_or(""), "inside");
  EXPECT_EQ(assets.read("assets/materials/a.txt").value_or(""), "inside");
  EXPECT_FALSE(assets.read("../outside.txt").has_value());
  EXPECT_FALSE(assets.read("materials").has_value());
  EXPECT_FALSE(assets.read("materials/none.png").has_value());
}

TEST(NativeAssets, FolderFoundBesideTheExecutableThenByOverrideThenInTheSourceTree) {
  TempDir tmp;
  std::string root = tmp.path();
  for (const char* dir : {"/usr/share/tabrilo", "/over", "/src/assets", "/empty"}) {
    fs::create_directories(root + dir);
    // stations.json is what marks a folder as holding the game's data; "/empty" exists without it.
    if (std::string(dir) != "/empty") std::ofstream(root + dir + "/stations.json") << "{}";
  }
  // The folder beside an executable is found by swapping its bin directory for share/tabrilo:
  // /usr/bin/tabrilo leads to /usr/share/tabrilo. Nothing is created under /opt, so the second
  // path forces the later choices.
  std::string installed = root + "/usr/bin/tabrilo", elsewhere = root + "/opt/bin/tabrilo";
  struct Case {
    std::string exe, over, source, found;
    std::vector<std::string> looked;
  } cases[] = {
      // The installed layout wins over the variable and the source tree.
      {installed,
       root + "/over",
       root + "/src/assets",
       root + "/usr/share/tabrilo",
       {root + "/usr/share/tabrilo"}},
      {elsewhere,
       root + "/over",
       root + "/src/assets",
       root + "/over",
       {root + "/opt/share/tabrilo", root + "/over"}},
      // A folder without the game's data is passed over.
      {elsewhere,
       root + "/empty",
       root + "/src/assets",
       root + "/src/assets",
       {root + "/opt/share/tabrilo", root + "/empty", root + "/src/assets"}},
      {elsewhere, "", "", "", {root + "/opt/share/tabrilo"}},
      {"", root + "/empty", root + "/none", "", {root + "/empty", root + "/none"}},
  };
  for (const Case& c : cases) {
    // The search stops at the first folder that fits. `looked` lists the places tried in order,
    // the found one included, and an empty argument adds no entry.
    AssetSearch search = find_assets_dir(c.exe, c.over, c.source);
    EXPECT_EQ(search.found, c.found) << c.exe << " " << c.over;
    EXPECT_EQ(search.looked, c.looked) << c.exe << " " << c.over;
  }
}

TEST(SystemClock, RedrawTimerComesDueOnlyAfterItsDelay) {
  SystemClock clock;
  EXPECT_FALSE(clock.redraw_in_ms().has_value());
  clock.schedule_redraw(3600);
  // Asking too early leaves the request in place, as the next line shows.
  EXPECT_FALSE(clock.take_due_redraw());
  // An hour is 3,600,000 ms; the bound leaves ten seconds for a slow run. Without a pending
  // request value_or gives 0 and the check fails.
  EXPECT_GT(clock.redraw_in_ms().value_or(0), 3590 * 1000);
  // Replaces the pending hour; with no delay it is due at once, and taking it uses it up.
  clock.schedule_redraw(0);
  EXPECT_TRUE(clock.take_due_redraw());
  EXPECT_FALSE(clock.take_due_redraw());
  // Holds for seconds counted from the Unix epoch; a count from boot or program start would be far
  // smaller.
  EXPECT_GT(clock.wall_seconds(), 1.7e9);
}

}  // namespace
}  // namespace tabrilo
