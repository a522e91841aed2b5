#pragma once
// What the process holds for every test alike: the table of frames from mods (they draw in the
// fighters' place, so one left behind changes every later drawing) and the global thread pool's size
// (pooled painting counts on its threads). A test that changes them without putting them back fails,
// and they are put back as they were before it, so one leak does not spread down the run.

#include <gtest/gtest.h>

#include <QThreadPool>

#include "app/view/FrameOverwrites.h"

class ProcessStateGuard : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& /*info*/) override {
    frames_empty_ = app::FrameOverwrites::instance().empty();
    threads_ = QThreadPool::globalInstance()->maxThreadCount();
  }
  void OnTestEnd(const testing::TestInfo& /*info*/) override {
    app::FrameOverwrites& frames = app::FrameOverwrites::instance();
    EXPECT_TRUE(!frames_empty_ || frames.empty()) << "the test left frames from mods registered";
    if (frames_empty_) frames.clear();
    QThreadPool& pool = *QThreadPool::globalInstance();
    EXPECT_EQ(pool.maxThreadCount(), threads_) << "the test left the thread pool resized";
    pool.setMaxThreadCount(threads_);
  }

 private:
  bool frames_empty_ = true;
  int threads_ = 0;
};
