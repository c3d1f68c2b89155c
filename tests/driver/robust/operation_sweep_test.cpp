// Fault sweeps over whole operations as the engine makes them (open, full
// read, insert, write records, modify, create, write schema, flush, close):
// each allocation fails in turn, and each file operation of each kind. Every
// run must end in success or a non-zero result, leave no block allocated
// once its cursors are closed, and leave the records that were in the table
// before intact, with nothing torn after them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/host_api.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"
#include "orm/type_codes.h"

namespace {

using orm::CursorObject;

const char* kSchema = "[T]\r\nFiletype=Fixed\r\nField1=N,Char,08,00,00\r\n";
constexpr int kRecords = 1500;  // 15000 bytes: four blocks

std::string Record(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", i);
  return text;
}

std::string Table(int count) {
  std::string data;
  for (int i = 0; i < count; ++i) data += Record(i) + "\r\n";
  return data + "\x1A";
}

// The kinds of file operation the engine can fail.
constexpr uint16_t kKinds[] = {kFailRead, kFailWrite, kFailOpen, kFailSeek, kFailSync, kFailReserve};

class OperationSweep : public testing_support::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    // A small cache, so that the operations read and write back blocks.
    EngHostSetCacheBlocks(3);
  }
  void TearDown() override {
    EngHostSetCacheBlocks(64);
    DriverFixture::TearDown();
  }

  // Opens t.txt; the cursor is closed by the caller through Finish.
  uint16_t OpenTable(CursorObject** c, uint16_t mode = 0) {
    *c = nullptr;
    return Open("t.txt", c, "FLATFILE", 0, mode);
  }
  // Closes the cursor when there is one; the first failure wins.
  static uint16_t Finish(CursorObject* c, uint16_t code) {
    if (c == nullptr) return code;
    const uint16_t closed = Close(c);
    return code != orm::kOk ? code : closed;
  }
  static void Disarm() {
    EngHostFailAlloc(-1);
    for (uint16_t kind : kKinds) EngHostFailFileIo(kind, -1);
  }
  static uint16_t Insert(CursorObject* c, int i) {
    char record[10];
    std::memcpy(record, Record(i).data(), 8);
    return c->ops->insertRecord(c, 0, record, 0, nullptr);
  }

  // The table must still begin with its original records, each whole, and
  // hold nothing after them but whole records.
  void ExpectIntact(const std::string& data) {
    const std::string now = dir_.Read("t.txt");
    const std::string original = data.substr(0, data.size() - 1);  // without the end mark
    ASSERT_GE(now.size(), original.size());
    EXPECT_EQ(now.compare(0, original.size(), original), 0) << "the records that were there changed";
    std::string rest = now.substr(original.size());
    if (!rest.empty() && rest.back() == '\x1A') rest.pop_back();
    EXPECT_EQ(rest.size() % 10, 0u) << "a torn record after the old ones";
    for (size_t at = 0; at + 10 <= rest.size(); at += 10)
      EXPECT_EQ(rest.substr(at + 8, 2), "\r\n") << "a torn record after the old ones";
  }

  // Runs `operation` over a fresh table with each allocation failing in
  // turn, then with each file operation of each kind failing in turn; a
  // sweep ends after a few runs in a row that succeed.
  void Sweep(const std::function<uint16_t()>& operation, bool modifies = false) {
    const std::string data = Table(kRecords);
    const int32_t live = EngHostLiveBlocks();  // the driver's own, with nothing open
    const auto run = [&](const std::function<void(int32_t)>& inject, int32_t at) {
      dir_.Write("t.sch", kSchema);
      dir_.Write("t.txt", data);
      inject(at);
      const uint16_t code = operation();
      Disarm();
      EXPECT_EQ(EngHostLiveBlocks(), live) << "blocks left allocated";
      if (!modifies) ExpectIntact(data);
      return code;
    };
    const auto sweep = [&](const char* what, const std::function<void(int32_t)>& inject) {
      int successes = 0;
      for (int32_t at = 0; successes < 4 && at < 400; ++at) {
        SCOPED_TRACE(::testing::Message() << what << " " << at << " failing");
        successes = run(inject, at) == orm::kOk ? successes + 1 : 0;
      }
      EXPECT_EQ(successes, 4) << what << ": the operation never succeeded";
    };
    sweep("allocation", [](int32_t at) { EngHostFailAlloc(at); });
    for (uint16_t kind : kKinds)
      sweep(("file operation of kind " + std::to_string(kind)).c_str(),
            [kind](int32_t at) { EngHostFailFileIo(kind, at); });
  }
};

TEST_F(OperationSweep, OpenAndFullRead) {
  Sweep([&] {
    CursorObject* c = nullptr;
    uint16_t code = OpenTable(&c);
    char record[10];
    for (int i = 0; code == orm::kOk && i < kRecords; ++i) {
      code = c->ops->nextRecord(c, 0, record, nullptr);
      if (code == orm::kOk && std::string(record, 8) != Record(i)) {
        ADD_FAILURE() << "record " << i << " misread";
      }
    }
    if (code == orm::kOk && c->ops->nextRecord(c, 0, record, nullptr) != orm::kEndOfTable)
      code = orm::kBadPosition;
    return Finish(c, code);
  });
}

TEST_F(OperationSweep, InsertAndClose) {
  Sweep([&] {
    CursorObject* c = nullptr;
    uint16_t code = OpenTable(&c);
    for (int i = 0; code == orm::kOk && i < 500; ++i) code = Insert(c, kRecords + i);
    return Finish(c, code);
  });
}

TEST_F(OperationSweep, WriteRecordsAndFlush) {
  std::string batch;
  for (int i = 0; i < 3000; ++i) batch += Record(kRecords + i) + "  ";
  Sweep([&] {
    CursorObject* c = nullptr;
    uint16_t code = OpenTable(&c);
    uint32_t count = 3000;
    if (code == orm::kOk) code = c->ops->writeRecords(c, &count, batch.data(), nullptr);
    if (code == orm::kOk) code = c->ops->setProperty(c, orm::kCursorPropertyFlush, 0, 0);
    return Finish(c, code);
  });
}

TEST_F(OperationSweep, ModifyInPlace) {
  Sweep(
      [&] {
        CursorObject* c = nullptr;
        uint16_t code = OpenTable(&c);
        char record[10];
        for (int i = 0; code == orm::kOk && i < 900; ++i) code = c->ops->nextRecord(c, 0, record, nullptr);
        std::memcpy(record, "modified", 8);
        if (code == orm::kOk) code = c->ops->modifyRecord(c, record, 0, 0, nullptr);
        code = Finish(c, code);
        // Every record but the one modified is as it was, that one either.
        const std::string now = dir_.Read("t.txt");
        const std::string data = Table(kRecords);
        EXPECT_EQ(now.size(), data.size());
        const std::string line = now.substr(899 * 10, 10);
        EXPECT_TRUE(line == Record(899) + "\r\n" || line == "modified\r\n") << line;
        EXPECT_EQ(now.substr(0, 8990) + now.substr(9000), data.substr(0, 8990) + data.substr(9000));
        return code;
      },
      true);
}

TEST_F(OperationSweep, WriteSchema) {
  Sweep([&] {
    CursorObject* c = nullptr;
    uint16_t code = OpenTable(&c);
    if (code == orm::kOk) code = c->ops->writeSchema(c, 0, 0, 1);
    code = Finish(c, code);
    // Once it succeeded, the table opens again (nothing failing any more).
    if (code == orm::kOk) {
      Disarm();
      CursorObject* again = nullptr;
      EXPECT_EQ(OpenTable(&again, 1), orm::kOk);
      if (again != nullptr) {
        EXPECT_EQ(Close(again), orm::kOk);
      }
    }
    return code;
  });
}

TEST_F(OperationSweep, CreateOpenAndInsert) {
  Sweep([&] {
    orm::FieldDesc field{};
    std::strcpy(field.name, "N");
    field.type = orm::kCharacter;
    field.units1 = field.length = 8;
    orm::TableDescription d{};
    std::strcpy(d.name, "new");
    d.fieldCount = 1;
    d.fields = &field;
    std::filesystem::remove(dir_.File("new.txt"));
    std::filesystem::remove(dir_.File("new.sch"));
    uint16_t code = driver_->ops->createTable(driver_, database_, &d, 0, nullptr, nullptr, nullptr, 1);
    if (code != orm::kOk) return code;
    CursorObject* c = nullptr;
    code = Open("new.txt", &c);
    for (int i = 0; code == orm::kOk && i < 10; ++i) code = Insert(c, i);
    return Finish(c, code);
  });
}

}  // namespace
