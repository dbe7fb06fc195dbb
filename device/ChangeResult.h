#pragma once
// What a change of the mouse came to, as the manager answers it to the
// device controller: the mouse took it (done); a rule of the model refused it
// before anything was written or changed (refused, with the rule's notice for
// the user); or the mouse did not take it (failed: the read/write warning).
// A bool answer converts: true is done, false failed.

class ChangeResult
{
public:
    enum class Kind
    {
        Done,
        Refused,
        Failed
    };

    // NOLINTNEXTLINE(google-explicit-constructor): a step's bool answer is a result
    ChangeResult(bool done) : m_kind(done ? Kind::Done : Kind::Failed) {}
    static ChangeResult refused(int notice) { return ChangeResult(Kind::Refused, notice); }

    Kind kind() const { return m_kind; }
    bool done() const { return m_kind == Kind::Done; }
    bool refused() const { return m_kind == Kind::Refused; }
    bool failed() const { return m_kind == Kind::Failed; }
    // The warning a refusal shows the user (a WarningType value); 0 otherwise.
    int notice() const { return m_notice; }
    // Whether the mouse holds what it is to hold: done, or refused with
    // nothing touched. What a caller that only asks "failed?" tests.
    explicit operator bool() const { return m_kind != Kind::Failed; }

    bool operator==(const ChangeResult& o) const
    {
        return m_kind == o.m_kind && m_notice == o.m_notice;
    }
    bool operator!=(const ChangeResult& o) const { return !(*this == o); }

private:
    ChangeResult(Kind kind, int notice) : m_kind(kind), m_notice(notice) {}

    Kind m_kind;
    int m_notice = 0;
};
