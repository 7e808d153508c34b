/*
 * Passes forms from the caller's thread to a worker that adds them to the wrapped sink. add()
 * fills a one-form slot and the worker empties it, with one mutex guarding the state and one
 * condition variable announcing its changes. finish() and abandon() join the worker before they
 * call the wrapped sink, so those calls never overlap an add().
 */
#include "preview/drawing_thread.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace zep::preview {
namespace {

class DrawingThread : public PageSink {
 public:
  explicit DrawingThread(std::unique_ptr<PageSink> pages)
      : pages_drawn_(std::move(pages)) {}

  // Without a thread (none to be had) the pages are drawn as they come.
  static std::unique_ptr<PageSink> start(std::unique_ptr<PageSink> pages) {
    auto threaded = std::make_unique<DrawingThread>(std::move(pages));
    try {
      threaded->thread_ = std::thread([raw = threaded.get()] { raw->draw(); });
    } catch (const std::system_error&) {
      return std::move(threaded->pages_drawn_);
    }
    return threaded;
  }

  ~DrawingThread() override { stop(); }

  // Waits while a form is already waiting; the first failure of a form
  // before is this one's answer, and the form is not drawn.
  Status add(Form form) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !waiting_ || !failed_.ok(); });
    if (!failed_.ok())
      return failed_;
    waiting_ = std::move(form);
    changed_.notify_all();
    return {};
  }

  Status finish() override {
    {
      std::unique_lock lock(mutex_);
      // Both flags count: while the last form is being drawn the slot is already empty.
      changed_.wait(lock, [&] { return (!waiting_ && !drawing_) ||
                                       !failed_.ok(); });
    }
    stop();
    // The worker has been joined, so failed_ is read without the lock.
    Status status = failed_.ok() ? pages_drawn_->finish() : failed_;
    pages_ = pages_drawn_->pages();
    return status;
  }

  void abandon() override {
    stop();
    pages_drawn_->abandon();
    pages_ = pages_drawn_->pages();
  }

  std::string drawn_to() const override { return pages_drawn_->drawn_to(); }

 private:
  void draw() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return waiting_ || stopping_; });
      if (stopping_)
        return;
      Form form = std::move(*waiting_);
      waiting_.reset();
      // Set under the same lock that empties the slot, so finish() cannot see both clear with a
      // form in hand.
      drawing_ = true;
      changed_.notify_all();
      // Drawing runs unlocked so that add() can fill the slot meanwhile.
      lock.unlock();
      Status drawn = draw_one(std::move(form));
      lock.lock();
      drawing_ = false;
      if (!drawn.ok() && failed_.ok())
        failed_ = drawn;
      changed_.notify_all();
    }
  }

  Status draw_one(Form form) {
    // An exception leaving the thread's function would end the program, so running out of memory
    // becomes a Status.
    try {
      return pages_drawn_->add(std::move(form));
    } catch (const std::bad_alloc&) {
      return out_of_memory();
    }
  }

  // The form being drawn is finished first; one still waiting is not.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    // False once joined, so the destructor may call this again after finish() or abandon().
    if (thread_.joinable())
      thread_.join();
  }

  std::unique_ptr<PageSink> pages_drawn_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Form> waiting_;
  bool drawing_ = false;
  bool stopping_ = false;
  Status failed_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<PageSink> drawing_thread(std::unique_ptr<PageSink> pages) {
  return DrawingThread::start(std::move(pages));
}

}  // namespace zep::preview
