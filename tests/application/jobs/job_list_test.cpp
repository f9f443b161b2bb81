/*
 * Checks job listing and single-record loading against a fresh migrated in-memory database. Each
 * fixture builds a state with a fake clock through make_job_test_state and inserts rows with
 * insert_job. The tests then call list_job_records or load_job_record and compare ids, totals,
 * summaries or serialized JSON. The areas covered are query validation and which check wins, sort
 * order and paging, status and type filters, the summary counts, the latest checkpoint, and JSON
 * member order. A free test pins saturating_page_offset, and the last test checks that the largest
 * page number still lists cleanly.
 */
#include "application/jobs/job_list.h"

#include <gtest/gtest.h>

#include "application/jobs/job_paging.h"
#include "application/jobs/job_schema_fixture.h"
#include "application/jobs/job_test_rows.h"
#include "commands/jobs/jobs_json.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::IsError;
using testing::IsOk;
using testing::JobSeed;

class JobList : public ::testing::Test {
 protected:
  // Held as a shared pointer because make_job_test_state stores this same clock in the state.
  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
  // Declared after clock_ because members initialize in declaration order; the other order would
  // hand a null clock to make_job_test_state.
  std::unique_ptr<AppState> state_ = testing::make_job_test_state(clock_);

  // Returns one page's ids in listing order, or an empty vector after recording a failure, so
  // ordering tests can compare whole vectors.
  std::vector<std::string> listed_ids(const JobQuery& query) {
    std::vector<std::string> ids;
    auto page = list_job_records(*state_, query);
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function that returns a vector;
    // the guard below then skips the rows.
    EXPECT_THAT(page, IsOk());
    if (page) {
      for (const auto& r : page->data) ids.push_back(r.id);
    }
    return ids;
  }
};

// One rejected query: a trace name, the query, and the validation detail its error must carry.
struct InvalidQueryCase {
  const char* name;
  JobQuery query;
  const char* detail;
};

// The mixed cases fix precedence: page bounds are checked before the status, and the status before
// the type length, so a query wrong in two ways reports the earlier check.
TEST_F(JobList, RejectsQueriesInOrderPageBoundsThenStatusThenTypeLength) {
  const std::string long_type = " " + std::string(79, 'x') + " ";  // 81 bytes, 79 after trimming
  // Queries are written positionally as status, type, page, page size. Page sizes 0, 51 and -5
  // fail, so the valid sizes run from 1 to 50.
  const InvalidQueryCase cases[] = {
      {"page zero", {std::nullopt, std::nullopt, 0, 10}, "invalid job page bounds"},
      {"page size zero", {std::nullopt, std::nullopt, 1, 0}, "invalid job page bounds"},
      {"page size 51", {std::nullopt, std::nullopt, 1, 51}, "invalid job page bounds"},
      {"negative page size", {std::nullopt, std::nullopt, 1, -5}, "invalid job page bounds"},
      {"bad bounds beat bad status", {"Pending", long_type, 0, 10}, "invalid job page bounds"},
      {"empty status", {"", std::nullopt, 1, 10}, "invalid job status filter"},
      {"status in other case", {"Pending", std::nullopt, 1, 10}, "invalid job status filter"},
      {"status with blank", {" pending", std::nullopt, 1, 10}, "invalid job status filter"},
      {"bad status beats long type", {"nope", long_type, 1, 10}, "invalid job status filter"},
      {"type of 81 bytes before trimming", {std::nullopt, long_type, 1, 10}, "job type filter is too long"},
  };
  for (const auto& c : cases) {
    // The case name is streamed into the failure message so a failing row can be identified.
    EXPECT_THAT(list_job_records(*state_, c.query), IsError(ErrorKind::kValidation, c.detail)) << c.name;
  }
}

// With these rows the full listing puts running-low first despite priority 1, then pending-high at
// 100. The three priority-30 jobs follow by newest update: c-new (7), then a-old and b-old tied at
// 5 and split by id. Paused, failed and cancelled come last although two of them have priority
// 100, so status ranks ahead of priority beyond running too.
TEST_F(JobList, OrdersRunningFirstThenPriorityThenNewestUpdateThenId) {
  testing::insert_job(*state_, {.id = "pending-high", .priority = 100, .updated_at = 9});
  testing::insert_job(*state_, {.id = "running-low", .status = "running", .priority = 1, .lease_owner = "w",
                                .lease_until = 5});
  testing::insert_job(*state_, {.id = "failed", .status = "failed", .priority = 100});
  testing::insert_job(*state_, {.id = "cancelled", .status = "cancelled", .priority = 100});
  testing::insert_job(*state_, {.id = "paused", .status = "paused", .priority = 1});
  testing::insert_job(*state_, {.id = "pending-b-old", .priority = 30, .updated_at = 5});
  testing::insert_job(*state_, {.id = "pending-c-new", .priority = 30, .updated_at = 7});
  testing::insert_job(*state_, {.id = "pending-a-old", .priority = 30, .updated_at = 5});
  EXPECT_EQ(listed_ids({std::nullopt, std::nullopt, 1, 50}),
            (std::vector<std::string>{"running-low", "pending-high", "pending-c-new", "pending-a-old",
                                      "pending-b-old", "paused", "failed", "cancelled"}));
  // Page 2 of size 3 starts at offset 3 and returns rows four to six of the full order above.
  EXPECT_EQ(listed_ids({std::nullopt, std::nullopt, 2, 3}),
            (std::vector<std::string>{"pending-a-old", "pending-b-old", "paused"}));
}

TEST_F(JobList, FiltersByStatusAndTrimmedTypeWithBlankMeaningEveryType) {
  testing::insert_job(*state_, {.id = "b1", .job_type = "backup"});
  testing::insert_job(*state_, {.id = "b2", .job_type = "backup", .status = "failed"});
  testing::insert_job(*state_, {.id = "e1", .job_type = "data_export"});
  // The type is trimmed of spaces and tabs before matching, so "  backup\t" finds both backup jobs
  // whatever their status.
  EXPECT_EQ(listed_ids({std::nullopt, "  backup\t", 1, 50}), (std::vector<std::string>{"b1", "b2"}));
  // A type that is blank after trimming applies no type filter, giving all three rows.
  EXPECT_EQ(listed_ids({std::nullopt, "   ", 1, 50}).size(), 3u);
  // The status "all" keeps every status; only the type narrows this result to the two backup jobs.
  EXPECT_EQ(listed_ids({"all", "backup", 1, 50}).size(), 2u);
  EXPECT_EQ(listed_ids({"failed", std::nullopt, 1, 50}), (std::vector<std::string>{"b2"}));
  // An unknown type is not a validation error; it simply matches nothing.
  EXPECT_TRUE(listed_ids({std::nullopt, "unknown_type", 1, 50}).empty());
}

TEST_F(JobList, SummaryCountsEveryJobExceptCancelledWhateverTheFilter) {
  int n = 0;
  for (const char* status : {"pending", "pending", "paused", "failed", "completed", "cancelled", "cancelled"}) {
    testing::insert_job(*state_, {.id = "job-" + std::to_string(++n), .status = status});
  }
  testing::insert_job(*state_, {.id = "run", .status = "running", .lease_owner = "w", .lease_until = 1});
  // Page 5 of size 10 lies past the two cancelled rows, so data is empty while total still counts
  // the filter's matches.
  auto page = list_job_records(*state_, {"cancelled", std::nullopt, 5, 10});
  ASSERT_THAT(page, IsOk());
  EXPECT_TRUE(page->data.empty());
  EXPECT_EQ(page->total, 2);
  // Fields follow the JSON order active, pending, running, paused, failed, completed. Active 4 is
  // the two pending, one running and one paused job. The two cancelled jobs count nowhere in the
  // summary even though the filter selects them.
  EXPECT_EQ(page->summary, (JobSummary{4, 2, 1, 1, 1, 1}));
}

TEST_F(JobList, EmptyTableGivesZeroTotalAndSummary) {
  // Page size 1 is the smallest valid size; an empty table yields a page rather than an error.
  auto page = list_job_records(*state_, {std::nullopt, std::nullopt, 1, 1});
  ASSERT_THAT(page, IsOk());
  EXPECT_EQ(page->total, 0);
  EXPECT_EQ(page->summary, JobSummary{});
}

TEST_F(JobList, RecordCarriesLatestCheckpointAndNullsAsJsonNull) {
  testing::insert_job(*state_, {.id = "with", .progress_current = 2, .progress_total = 5});
  testing::insert_job(*state_, {.id = "without"});
  // Sequences are inserted as 1, 3, 2 so the record must take the highest sequence, 3, rather than
  // the last row inserted.
  testing::exec(*state_,
                "INSERT INTO job_checkpoints (id, job_id, sequence, checkpoint_json, created_at) VALUES "
                "('c1', 'with', 1, '{}', 1), ('c3', 'with', 3, '{}', 1), ('c2', 'with', 2, '{}', 1)");
  auto with = load_job_record(*state_, "with");
  ASSERT_THAT(with, IsOk());
  EXPECT_EQ(with->checkpoint_sequence, 3);
  auto without = load_job_record(*state_, "without");
  ASSERT_THAT(without, IsOk());
  // A job with no checkpoint reports sequence 0, not null.
  EXPECT_EQ(without->checkpoint_sequence, 0);
  // Members are camelCase in a fixed order, and unset optional columns are written as null rather
  // than left out.
  EXPECT_EQ(to_json_text(*without),
            R"({"id":"without","jobType":"backup","status":"pending","priority":30,"progressCurrent":0,)"
            R"("progressTotal":0,"progressMessageKey":null,"scheduledAt":null,"startedAt":null,"completedAt":null,)"
            R"("attemptCount":0,"maxAttempts":3,"pauseRequested":false,"cancelRequested":false,)"
            R"("lastErrorCode":null,"lastErrorDetailSafe":null,"lastErrorRetryable":null,"checkpointSequence":0,)"
            R"("createdAt":1000,"updatedAt":1000})");
  // The id is matched exactly on load: a leading blank gives not found instead of being trimmed.
  EXPECT_THAT(load_job_record(*state_, " without"), testing::IsErrorKind(ErrorKind::kNotFound));
}

TEST_F(JobList, PageJsonKeepsMemberOrder) {
  auto page = list_job_records(*state_, {std::nullopt, std::nullopt, 3, 7});
  ASSERT_THAT(page, IsOk());
  // Page and pageSize echo the query even when there are no rows, and summary follows the page
  // fields.
  EXPECT_EQ(to_json_text(*page),
            R"({"data":[],"total":0,"page":3,"pageSize":7,"summary":{"active":0,"pending":0,"running":0,)"
            R"("paused":0,"failed":0,"completed":0}})");
}

TEST(JobPaging, OffsetSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(saturating_page_offset(1, 50), 0);
  // The offset is (page - 1) * size: (3 - 1) * 7 = 14, and page 1 starts at 0.
  EXPECT_EQ(saturating_page_offset(3, 7), 14);
  // The true product would exceed int64, so the result clamps at the maximum instead of wrapping
  // to a negative offset.
  EXPECT_EQ(saturating_page_offset(std::numeric_limits<std::int64_t>::max(), 50),
            std::numeric_limits<std::int64_t>::max());
}

// The largest page number yields an empty page with the true total, rather than an error or rows
// read from a wrapped offset.
TEST_F(JobList, HugePageAnswersEmptyPage) {
  testing::insert_job(*state_, {.id = "a"});
  auto page = list_job_records(*state_, {std::nullopt, std::nullopt, std::numeric_limits<std::int64_t>::max(), 50});
  ASSERT_THAT(page, IsOk());
  EXPECT_TRUE(page->data.empty());
  EXPECT_EQ(page->total, 1);
}

}  // namespace
}  // namespace lumapost
