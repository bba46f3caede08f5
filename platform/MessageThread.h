#pragma once
// A thread with its own event loop and message queue. The object deletes itself
// once its loop has ended and ExitInstance has run, so others keep only its handle.
// The system thread under it is kept for a later object once the run is over (named
// "connection idle" while it waits, "connection" while it runs one): each run has a thread
// of its own, but a run that follows another needs no new stack.

#include "platform/Message.h"

#include <memory>

class CMessageThread {
public:
    CMessageThread();
    virtual ~CMessageThread();
    CMessageThread(const CMessageThread&) = delete;
    CMessageThread& operator=(const CMessageThread&) = delete;

    // Starts the thread. False when it could not be started; the caller still owns the object then.
    bool CreateThread();
    // Where thread messages go; valid from construction, messages queue until the loop runs.
    Handle ThreadId() const;

    static bool PostThreadMessage(Handle thread, Message msg);

    // Blocks until every started thread has finished its run, then frees them and ends the
    // system threads that wait for another run. Called at process exit, after the last
    // connection has reported.
    static void WaitForAll();

protected:
    // Runs in the new thread before its loop. Returning false skips the loop.
    virtual bool InitInstance() = 0;
    // Runs in the thread after its loop, whatever ended it.
    virtual void ExitInstance() {}
    virtual void OnThreadMessage(Message& msg) = 0;
    // Ends the loop; call from the thread itself.
    void QuitLoop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
