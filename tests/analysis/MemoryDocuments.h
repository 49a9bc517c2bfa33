#pragma once

// Stand-ins for the documents and extended attributes the analysis reads: documents held in
// memory by path, a source that scripts the answers of another one's reads, and attributes held
// in memory. They let a test show the analysis any bytes, any read sizes and any read failures
// without a file system.

#include "platform/DocumentSource.h"
#include "platform/ExtendedAttributes.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace memdocs {

class MemoryDocuments : public platform::DocumentSource {
public:
    void add(const QByteArray& path, const QByteArray& bytes) { documents_.insert(path, bytes); }

    // At most this many bytes per read (0: as many as asked), as a file system may answer.
    qint64 largestAnswer = 0;

    platform::OpenedDocument open(const QByteArray& path) override
    {
        platform::OpenedDocument opened;
        const auto it = documents_.constFind(path);
        if (it == documents_.constEnd())
            opened.error = ENOENT;
        else
            opened.reader = std::make_unique<Reader>(*it, largestAnswer);
        return opened;
    }

    QByteArray documentPath(const QByteArray& path) override { return documents_.contains(path) ? path : QByteArray(); }

private:
    class Reader : public platform::DocumentReader {
    public:
        Reader(QByteArray bytes, qint64 largest) : bytes_(std::move(bytes)), largest_(largest) {}
        platform::ReadOutcome read(char* into, qint64 size) override
        {
            qint64 n = std::min<qint64>(size, bytes_.size() - at_);
            if (largest_ > 0)
                n = std::min(n, largest_);
            std::memcpy(into, bytes_.constData() + at_, size_t(n));
            at_ += n;
            return {n, 0};
        }
        platform::ReadOutcome length() override { return {bytes_.size(), 0}; }

    private:
        QByteArray bytes_;
        qint64 largest_;
        qint64 at_ = 0;
    };

    QHash<QByteArray, QByteArray> documents_;
};

// Passes everything to another source, except that each read goes through `script`, which is
// handed the real document and may read it, answer for it, or both.
class ScriptedDocuments : public platform::DocumentSource {
public:
    using ReadScript =
        std::function<platform::ReadOutcome(platform::DocumentReader& document, char* into, qint64 size)>;

    ScriptedDocuments(platform::DocumentSource& inner, ReadScript script) : inner_(inner), script_(std::move(script)) {}

    platform::OpenedDocument open(const QByteArray& path) override
    {
        platform::OpenedDocument opened = inner_.open(path);
        if (opened.reader)
            opened.reader = std::make_unique<Reader>(std::move(opened.reader), script_);
        return opened;
    }

    QByteArray documentPath(const QByteArray& path) override { return inner_.documentPath(path); }

private:
    class Reader : public platform::DocumentReader {
    public:
        Reader(std::unique_ptr<platform::DocumentReader> inner, ReadScript script)
            : inner_(std::move(inner)),
              script_(std::move(script))
        {
        }
        platform::ReadOutcome read(char* into, qint64 size) override { return script_(*inner_, into, size); }
        platform::ReadOutcome length() override { return inner_->length(); }

    private:
        std::unique_ptr<platform::DocumentReader> inner_;
        ReadScript script_;
    };

    platform::DocumentSource& inner_;
    ReadScript script_;
};

class MemoryAttributes : public platform::ExtendedAttributes {
public:
    void set(const QByteArray& path, const char* name, const QByteArray& value)
    {
        values_.insert(path + '\0' + name, value);
    }

    std::optional<QByteArray> read(const QByteArray& path, const char* name, qsizetype maxBytes) override
    {
        const auto it = values_.constFind(path + '\0' + name);
        if (it == values_.constEnd() || it->size() > maxBytes)
            return std::nullopt;
        return *it;
    }

    bool write(const QByteArray& path, const char* name, const QByteArray& value) override
    {
        set(path, name, value);
        return true;
    }

private:
    QHash<QByteArray, QByteArray> values_;
};

} // namespace memdocs
