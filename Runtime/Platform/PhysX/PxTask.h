#pragma once
// Tasks of the physics kit layer. A scene's step runs as tasks handed to the
// host's CPU dispatcher (submitTask), which runs each task's run() and then
// its release() on whichever thread takes it. A light task holds a reference
// count and a continuation: release() drops a reference on the continuation,
// and a task whose count reaches 0 is submitted. The host's completion task
// of PxScene::simulate is the continuation of the step, so it runs last.

#include <atomic>
#include <cstdint>

class PxTaskManager;

class PxBaseTask
{
public:
    PxBaseTask() : mTm(nullptr) {}
    virtual ~PxBaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    // After run(), by the thread that ran it.
    virtual void release() = 0;
    PxTaskManager* getTaskManager() const { return mTm; }

protected:
    PxTaskManager* mTm;
};

class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() = default;
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }

private:
    PxCpuDispatcher* m_Dispatcher;
};

class PxLightCpuTask : public PxBaseTask
{
public:
    PxLightCpuTask() : mCont(nullptr), mRefCount(0) {}
    ~PxLightCpuTask() override { mCont = nullptr; }

    // Task manager tm; reference count 1; continuation c (given a reference).
    void setContinuation(PxTaskManager& tm, PxBaseTask* c)
    {
        mTm = &tm;
        mRefCount.store(1, std::memory_order_relaxed);
        mCont = c;
        if (c != nullptr)
            c->addReference();
    }
    PxBaseTask* getContinuation() const { return mCont; }

    void addReference() override { mRefCount.fetch_add(1, std::memory_order_acq_rel); }
    // The last reference submits the task to the manager's dispatcher.
    void removeReference() override
    {
        if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && mTm != nullptr &&
            mTm->getCpuDispatcher() != nullptr)
            mTm->getCpuDispatcher()->submitTask(*this);
    }
    int32_t getReference() const override { return mRefCount.load(std::memory_order_acquire); }
    void release() override
    {
        if (mCont != nullptr)
            mCont->removeReference();
    }

protected:
    PxBaseTask* mCont;
    std::atomic<int32_t> mRefCount;
};
