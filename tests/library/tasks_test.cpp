// What the scan and the extraction show and report while they run. What they leave on the card is
// checked by the scripts beside this file.
#include "support/database_values.h"
#include "support/service_fixture.h"
#include "tasks/task_database.h"
#include "tasks/task_decompress.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

std::string outcome;

void note_outcome(void *task_data, void *, const char *error)
{
    outcome = error ? error : "done";
    if (task_data)
        outcome += " " + static_cast<decompress_task_data_t *>(task_data)->source_file;
}

// The header, directory and end record of one stored member, "a", that is empty.
std::string write_archive()
{
    const std::string local = "PK\3\4" + std::string(22, '\0') + "\1\0\0\0a"s;
    const std::string central =
        "PK\1\2" + std::string(24, '\0') + '\1' + std::string(17, '\0') + 'a';
    const std::string end = "PK\5\6" + std::string(12, '\0') + "\x1F\0\0\0\0\0"s;
    return test::write_file(test::scratch_path("pack.zip"), local + central + end);
}

class LibraryTasks : public test::service_fixture {
    void SetUp() override
    {
        settings().content_database = test::scratch_path();
        settings().playlist_directory = test::scratch_path();

        // The check value of CRC-32.
        test::write_file(test::scratch_path("roms/game.gba"), "123456789");
        test::write_database("Games.rdb",
                             {test::record({{"crc", vmsgpack_dom_binary("\xCB\xF4\x39\x26")}})});
    }

    void TearDown() override
    {
        task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
        task_queue_ctl(TASK_QUEUE_CTL_UNSET_THREADED);
    }
};

TEST_F(LibraryTasks, AScanAnnouncesItsFilesAndGoesOnOnTheWorker)
{
    kesta_task_push_dbscan("roms", true, note_outcome);
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    EXPECT_EQ(shown_message(), "0/1: Scanning roms/game.gba...\n");

    task_queue_ctl(TASK_QUEUE_CTL_SET_THREADED);
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    settings().playlist_directory = "changed meanwhile";
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    EXPECT_EQ(shown_message(), "Scanning of directory finished");
    EXPECT_EQ(outcome, "done");
    EXPECT_TRUE(test::exists("Games.lpl"));
}

TEST_F(LibraryTasks, ACancelledScanEndsWithoutAWord)
{
    kesta_task_push_dbscan("roms/game.gba", false, note_outcome);
    task_queue_ctl(TASK_QUEUE_CTL_RESET);
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    EXPECT_EQ(shown_message(), "");
    EXPECT_EQ(outcome, "done");
}

TEST_F(LibraryTasks, AnExtractionShowsItsProgressAndRefusesATwin)
{
    static std::string shown;
    task_queue_set_progress_hook(
        [](const zelto_task_t &task) { shown = task.title + " " + std::to_string(task.progress); });
    const std::string archive = write_archive();
    ASSERT_TRUE(kesta_task_push_decompress({archive, "out"}, note_outcome, nullptr));
    EXPECT_FALSE(kesta_task_push_decompress({archive, "other"}, note_outcome, nullptr));
    EXPECT_FALSE(kesta_task_push_decompress({"missing.zip", "out"}, note_outcome, nullptr));
    EXPECT_FALSE(kesta_task_push_decompress({"Games.rdb", "out"}, note_outcome, nullptr));

    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    EXPECT_EQ(shown, "Extracting 'pack.zip' 0");
    task_queue_ctl(TASK_QUEUE_CTL_SET_THREADED);
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    EXPECT_EQ(shown, "Extracting 'pack.zip' 100");
    EXPECT_EQ(outcome, "done " + archive);
}

TEST_F(LibraryTasks, ACancelledExtractionIsAFailure)
{
    ASSERT_TRUE(kesta_task_push_decompress({write_archive(), "out"}, note_outcome, nullptr));
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    task_queue_ctl(TASK_QUEUE_CTL_RESET);
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    EXPECT_EQ(outcome, "Task canceled");
}

} // namespace
