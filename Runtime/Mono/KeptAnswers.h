#pragma once
// The last few answers of a look-up that scripts repeat every frame with the
// same few keys (classes, types), kept by key in a small ring: an answer is
// found by comparing keys, and a new one replaces the oldest. Meant to be a
// `static thread_local`, so no lock is needed; keys and answers must stay
// valid as long as the runtime's domain, as its classes and types do. A null
// key is never found.

#include <cstdint>

template<class Key, class Answer, int32_t Count>
class KeptAnswers
{
public:
    const Answer* Find(Key key) const
    {
        if (key == Key())
            return nullptr;
        for (int32_t i = 0; i < Count; ++i)
            if (m_Keys[i] == key)
                return &m_Answers[i];
        return nullptr;
    }

    const Answer& Keep(Key key, const Answer& answer)
    {
        const int32_t slot = m_Next;
        m_Next = (m_Next + 1) % Count;
        m_Keys[slot] = key;
        m_Answers[slot] = answer;
        return m_Answers[slot];
    }

private:
    Key m_Keys[Count] = {};
    Answer m_Answers[Count] = {};
    int32_t m_Next = 0;
};
