/* A host program of the ORMFLT01 driver, in C.
 *
 *   host_example TABLE                 lists the table's fields and records
 *   host_example TABLE TEXT...         the same, then appends one record made
 *                                      of the texts (one per field, in order)
 *                                      and lists the table again
 *
 * It does what every host does: load the driver through the engine library
 * (EngHostDriverLoad, which calls FLATFILEINIT), open a database over the
 * table's directory, open the table through driver slot 6, and work through
 * the cursor's entry table. The table is opened in physical mode, so field
 * values come and go as the driver's canonical text: numbers as digits with
 * a point, dates as yyyymmdd, logicals as T or F.
 *
 * Build it against an installed package with CMake (find_package(ormflt01),
 * target ormflt01::ormix01) or with pkg-config (pkg-config --cflags --libs
 * ormflt01); see the README. Appending changes the data file: try it on a
 * copy of examples/customers.txt and its schema customers.sch. */
#include <ormflt01/ormflt01.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Prints a failed call's result code and returns 1. */
static int fail(const char* what, uint16_t code) {
  char path[128] = "";
  EngHostLastError(path, sizeof path);
  fprintf(stderr, "host_example: %s: result 0x%04X%s%s\n", what, code, path[0] ? " for " : "", path);
  return 1;
}

/* Everything about the open table the listing and the append need. */
typedef struct Table {
  OrmCursorObject* cursor;
  uint16_t fieldCount;
  OrmFieldDesc* fields;
  char* record; /* one record buffer */
  char* value;  /* one field value, as text */
  size_t valueSize;
} Table;

static void print_trimmed(const char* text) {
  size_t start = 0, end = strlen(text);
  while (start < end && text[start] == ' ') ++start;
  while (end > start && text[end - 1] == ' ') --end;
  printf("%.*s", (int)(end - start), text + start);
}

/* Lists every record from the beginning, one line each, its field texts
 * separated by " | "; returns the number of records or -1 on failure. */
static long list_records(Table* t) {
  const OrmCursorOpsTable* ops = t->cursor->ops;
  long count = 0;
  uint16_t code = ops->setToBeginning(t->cursor);
  while (code == ORM_OK) {
    uint16_t i;
    code = ops->nextRecord(t->cursor, 0, t->record, NULL);
    if (code != ORM_OK) break;
    for (i = 1; i <= t->fieldCount; ++i) {
      uint16_t blank = 0;
      memset(t->value, 0, t->valueSize);
      if (ops->getField(t->cursor, i, t->record, t->value, &blank) != ORM_OK) blank = 1;
      if (i > 1) printf(" | ");
      if (!blank) print_trimmed(t->value);
    }
    printf("\n");
    ++count;
  }
  if (code != ORM_END_OF_TABLE) {
    fail("reading a record", code);
    return -1;
  }
  return count;
}

/* Appends one record: a blank record buffer, each field's text put in, the
 * record inserted at the end of the data file. */
static int append_record(Table* t, char** texts, int textCount) {
  const OrmCursorOpsTable* ops = t->cursor->ops;
  uint16_t code = ops->initRecord(t->cursor, t->record);
  uint16_t i;
  if (code != ORM_OK) return fail("initialising a record", code);
  for (i = 1; i <= t->fieldCount && i <= textCount; ++i) {
    /* A value fills the field's length: numbers right-justified, other
     * texts left-justified, blanks around them. */
    const size_t length = OrmGet16(t->fields[i - 1].length);
    const uint16_t type = OrmGet16(t->fields[i - 1].type);
    const int number = type == ORM_NUMERIC || type == ORM_FLOAT || type == ORM_LONG || type == ORM_MONEY;
    size_t n = strlen(texts[i - 1]);
    if (n > length) n = length;
    memset(t->value, ' ', length);
    memcpy(t->value + (number ? length - n : 0), texts[i - 1], n);
    t->value[length] = '\0';
    code = ops->putField(t->cursor, i, t->record, t->value);
    if (code != ORM_OK) return fail(t->fields[i - 1].name, code);
  }
  code = ops->insertRecord(t->cursor, 0, t->record, 0, NULL);
  if (code != ORM_OK) return fail("appending the record", code);
  return 0;
}

/* Reads the cursor's properties and field descriptors and allocates the
 * buffers; prints the fields. */
static int describe(Table* t) {
  const OrmCursorOpsTable* ops = t->cursor->ops;
  OrmCursorProperties props;
  uint16_t i, code;
  size_t widest = 0;
  memset(&props, 0, sizeof props);
  code = ops->getProperties(t->cursor, &props);
  if (code != ORM_OK) return fail("reading the cursor properties", code);
  t->fieldCount = OrmGet16(props.fieldCount);
  t->fields = calloc(t->fieldCount ? t->fieldCount : 1, sizeof *t->fields);
  if (t->fields == NULL) return fail("allocating", ORM_NO_MEMORY);
  code = ops->getFieldDescs(t->cursor, t->fields);
  if (code != ORM_OK) return fail("reading the field descriptors", code);
  printf("%s: %s, %u fields\n", props.tableName, OrmGet16(props.fixedFormat) ? "fixed" : "delimited",
         t->fieldCount);
  for (i = 0; i < t->fieldCount; ++i) {
    const OrmFieldDesc* f = &t->fields[i];
    printf("  %-12s width %u\n", f->name, OrmGet16(f->units1));
    if (OrmGet16(f->length) > widest) widest = OrmGet16(f->length);
  }
  t->record = calloc(OrmGet16(props.recordBufferSize) + 1u, 1);
  t->valueSize = widest + 64;
  t->value = calloc(t->valueSize, 1);
  if (t->record == NULL || t->value == NULL) return fail("allocating", ORM_NO_MEMORY);
  return 0;
}

int main(int argc, char** argv) {
  OrmDriverObject* driver = NULL;
  OrmEngineDatabase* database = NULL;
  Table t;
  char directory[1024];
  const char* slash;
  uint16_t code;
  int status = 1;
  long before, after;

  if (argc < 2) {
    fprintf(stderr, "usage: host_example TABLE [TEXT...]\n");
    return 2;
  }
  memset(&t, 0, sizeof t);
  /* The database is the table's directory. */
  slash = strrchr(argv[1], '/');
  if (slash == NULL) {
    strcpy(directory, ".");
  } else if (slash == argv[1]) {
    strcpy(directory, "/");
  } else {
    size_t n = (size_t)(slash - argv[1]);
    if (n >= sizeof directory) return fail("the table's directory is too long", ORM_PATH_TOO_LONG);
    memcpy(directory, argv[1], n);
    directory[n] = '\0';
  }

  /* Null: libormflt01.so by the system's search, beside the engine library. */
  code = EngHostDriverLoad(NULL, &driver);
  if (code != ORM_OK) return fail("loading the driver", code);
  /* The driver converts dates by the client's formats, which live in the
   * engine's context block: write dates with four-digit years, as the
   * example tables have them (the default is month/day/two-digit year). */
  ((uint8_t*)EngCurrentContext())[ORM_CONTEXT_DATE_FORMAT + ORM_DATE_FOUR_DIGIT_YEAR] = 1;
  code = EngHostDatabaseOpen(directory, &database);
  if (code != ORM_OK) {
    fail("opening the database", code);
    goto unload;
  }
  /* Read-write (open mode 0), shared (1), physical mode, not temporary. */
  code = driver->ops->openTable(driver, database, argv[1], "FLATFILE", NULL, NULL, 0, 0, 1, ORM_PHYSICAL_MODE,
                                0, &t.cursor);
  if (code != ORM_OK) {
    fail("opening the table", code);
    goto close_database;
  }

  if (describe(&t) != 0) goto close_cursor;
  before = list_records(&t);
  if (before < 0) goto close_cursor;
  if (argc > 2) {
    if (append_record(&t, argv + 2, argc - 2) != 0) goto close_cursor;
    printf("appended:\n");
    after = list_records(&t);
    if (after < 0) goto close_cursor;
    printf("%ld records, %ld before\n", after, before);
  } else {
    printf("%ld records\n", before);
  }
  status = 0;

close_cursor:
  code = t.cursor->ops->close(t.cursor);
  if (code != ORM_OK) status = fail("closing the table", code);
close_database:
  EngHostDatabaseClose(database);
unload:
  code = EngHostDriverUnload(driver);
  if (code != ORM_OK) status = fail("unloading the driver", code);
  free(t.fields);
  free(t.record);
  free(t.value);
  return status;
}
