#pragma once
// Running a session job to its end from a test. Header only: the test support library does not
// link the session library, every test program that includes this one does.
#include "session/jobs/job.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

namespace kestrel::test {

// Starts the job and spins the event loop until it finishes; its result. A job that does not
// finish within the wait is a test failure, and its result is then not done.
inline session::JobResult runToEnd(session::Job& job, int timeoutMs = 120000) {
    job.start();
    EXPECT_TRUE(waitUntil([&] { return job.isFinished(); }, timeoutMs)) << "the job did not finish";
    return job.result();
}

}  // namespace kestrel::test
