/*
 * Runs the storage layer against a real SQLite file and checks the result from two sides: through
 * the layer's own searches and through a separate SQLite shell on the same file. Models describe
 * their properties, a binding joins such a description to a table name, and creating the binding
 * also creates the table. The layer keeps a history of the classes whose table exists, shared
 * across bindings, so the fixture clears it before each test opens its own queue. The plain tests
 * cover what needs no database: property lists, column types, the building of conditions, and
 * dates.
 */
#include "SqliteShell.h"

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "foundation/sql/SqlDatabaseQueue.h"
#include "storage/DAOBase.h"
#include "storage/HotelContactModel.h"
#include "storage/SqlConstant.h"
#include "support/ManualClock.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using core::FileSystem;
using core::Value;
using lirvo::DAOBase;
using lirvo::ModelBase;
using lirvo::ModelClass;
using lirvo::ModelProperty;
using lirvo::SqlConstant;
using lirvo::SqlDatabaseQueue;
using storagetest::sqliteShell;

// Raw SQL clauses only come from the program's own constants.
static_assert(!std::is_convertible_v<std::string, SqlConstant>);
// The convertible check alone would still let an explicit SqlConstant(text) through; this one
// closes that way too. String literals are still accepted, as the "rowid desc" passed to search()
// shows.
static_assert(!std::is_constructible_v<SqlConstant, std::string>);

namespace {

// A model with a property of every kind the layer knows.
class PersonModel : public ModelBase {
public:
    // The primary key names the column that finds rows for a model without a row id. StudentModel
    // runs this constructor as well and so shares the key.
    PersonModel() { setPrimaryKey("name"); }

    // The class description is built on the first call and then lives until the program ends, so
    // handing out references and parent pointers to it is sound. The order of the list is the
    // column order the tests expect.
    static const ModelClass& modelClass() {
        static const ModelClass cls =
            ModelClass::make<PersonModel>("PersonModel", &ModelBase::modelClass(),
                                          {
                                              ModelProperty::text("name", &PersonModel::name),
                                              ModelProperty::number("age", "int", &PersonModel::age),
                                              ModelProperty::number("height", "float", &PersonModel::height),
                                              ModelProperty::number("score", "double", &PersonModel::score),
                                              ModelProperty::number("visits", "long", &PersonModel::visits),
                                              ModelProperty::date("born", &PersonModel::born),
                                              ModelProperty::data("notes", &PersonModel::notes),
                                              ModelProperty::image("photo", &PersonModel::photo),
                                              ModelProperty::data("backup", &PersonModel::backup),
                                          });
        return cls;
    }
    // Gives the class of the actual object when the layer holds just a ModelBase reference; the
    // static modelClass() cannot do that, as it is chosen by the static type.
    const ModelClass& objectClass() const override { return modelClass(); }

    std::string name;
    int age{0};
    float height{0};
    double score{0};
    long visits{0};
    // An empty optional means unset. Such a property is stored as empty text and comes back unset.
    std::optional<core::Date> born;
    std::optional<core::Bytes> notes;
    std::optional<core::Bytes> photo;
    std::optional<core::Bytes> backup;
};

// One property of its own on top of nine inherited ones, to show the column order across a class
// chain and that a subclass fits the table of its parent.
class StudentModel : public PersonModel {
public:
    static const ModelClass& modelClass() {
        static const ModelClass cls =
            ModelClass::make<StudentModel>("StudentModel", &PersonModel::modelClass(),
                                           {ModelProperty::text("school", &StudentModel::school)});
        return cls;
    }
    // Has to be overridden again, or a student would report itself as a PersonModel and lose its
    // school property.
    const ModelClass& objectClass() const override { return modelClass(); }

    std::string school;
};

// These two overrides are all a binding needs: the table to use and the model class whose
// properties become its columns.
class PersonTable : public DAOBase {
public:
    std::string getTableName() const override { return "Person"; }
    const ModelClass& getBindingModelClass() const override { return PersonModel::modelClass(); }
};

class StudentTable : public DAOBase {
public:
    std::string getTableName() const override { return "Student"; }
    const ModelClass& getBindingModelClass() const override { return StudentModel::modelClass(); }
};

core::Bytes bytesOf(const std::string& text) {
    return core::Bytes(text.begin(), text.end());
}

// Keeps the order of the list, so it can check sorting. The cast is unchecked: pass lists of
// PersonModel or of classes derived from it.
std::vector<std::string> namesOf(const DAOBase::ModelList& models) {
    std::vector<std::string> names;
    for (const auto& model : models)
        names.push_back(static_cast<const PersonModel&>(*model).name);
    return names;
}

class DAOBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        DAOBase::clearCreateHistory(); // each test has a new file: its tables are made again
        queue = SqlDatabaseQueue::databaseQueueWithPath(path);
    }

    // Makes a new binding on the shared queue at each call. The first one in a test also creates
    // the Person table, so a call can matter even when its result is dropped.
    std::shared_ptr<PersonTable> table() { return DAOBase::create<PersonTable>(queue); }

    // Properties other than name and age keep their defaults, and the row id stays 0 until an
    // insert succeeds.
    std::shared_ptr<PersonModel> person(const std::string& name, int age) {
        auto model = std::make_shared<PersonModel>();
        model->name = name;
        model->age = age;
        return model;
    }

    // Inserts people named p0, p1, ... with ages 0, 1, ...
    void insertPeople(int count) {
        // On a new table row ids start at 1, so the person p<i> gets row id i + 1. A failed
        // ASSERT_TRUE leaves this helper but not the test that called it.
        auto binding = table();
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(binding->insertToDB(*person("p" + std::to_string(i), i)));
    }

    // The callback writes to locals by reference, which is valid because the search calls it
    // before it returns. The count proves that: a late, missing or repeated call would fail here.
    // Note that the offset comes before the count.
    DAOBase::ModelList search(const Value& where, SqlConstant order, int offset, int count) {
        DAOBase::ModelList found;
        int calls = 0;
        table()->searchWhereDic(where, order, offset, count, [&](const DAOBase::ModelList& models) {
            found = models;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return found;
    }

    // Looks at the file without the layer under test, so a mistake made the same way in writing
    // and reading still shows. Columns are split by a bar and rows end with a newline.
    std::string shell(const std::string& sql) { return sqliteShell(path, sql); }

    // The order of these members matters. The home is set up before path asks for the documents
    // directory, and members are destroyed in reverse, so the queue is released before the home
    // goes away.
    support::TempHome home;
    const std::string path = FileSystem::documentsDirectory() + "/test.db";
    std::shared_ptr<SqlDatabaseQueue> queue;
};

} // namespace

TEST(ModelProperties, ColumnsAreOwnPropertiesFirstThenAncestors) {
    const Value properties = ModelBase::getPropertys(StudentModel::modelClass());
    const Value expectedNames = Value::array(
        {"school", "name", "age", "height", "score", "visits", "born", "notes", "photo", "backup"});
    const Value expectedTypes = Value::array(
        {"NSString", "NSString", "int", "float", "double", "long", "NSDate", "NSData", "UIImage", "NSData"});
    EXPECT_EQ(properties["name"], expectedNames);
    EXPECT_EQ(properties["type"], expectedTypes);

    // The bookkeeping properties of the base are never columns.
    const Value base = ModelBase::getPropertys(ModelBase::modelClass());
    EXPECT_TRUE(base["name"].empty());
    std::vector<std::string> names;
    std::vector<std::string> types;
    // With false as the last argument the walk stops at the class itself; the ancestors' names are
    // left out.
    ModelBase::getSelfPropertys(StudentModel::modelClass(), names, types, false);
    EXPECT_EQ(names, std::vector<std::string>{"school"});

    StudentModel student;
    student.school = "No. 1";
    student.name = "Li";
    // The description prints the class's own properties only, while valueForKey also reaches
    // inherited ones and even primaryKey, which is not a column.
    EXPECT_EQ(student.description(), "\n school : No. 1 ");
    EXPECT_EQ(student.valueForKey("name"), Value("Li"));
    EXPECT_EQ(student.valueForKey("primaryKey"), Value("name"));
    EXPECT_TRUE(student.valueForKey("nothing").isNull());
    EXPECT_FALSE(student.setValueForKey(Value("x"), "nothing"));

    // The phone arrives as a number too large for 32 bits and must end up as its exact digits in a
    // text property. The key x matches no property and is passed over without failing the rest.
    lirvo::HotelContactModel contact(
        Value::dictionary({{"name", "Wang"}, {"phone", 10020000000LL}, {"x", 1}}));
    EXPECT_EQ(contact.name, "Wang");
    EXPECT_EQ(contact.phone, "10020000000");
    EXPECT_EQ(contact.primaryKey(), "name");
}

TEST(DAOBaseTypes, ColumnTypeOfEachDeclaredType) {
    // A type without a rule of its own falls back to text, as NSNumber and unsigned show. Of the
    // number types listed, int alone becomes integer; a long goes into a float column, which is
    // why 12 visits later read as 12.0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"int", "integer"},   {"float", "float"}, {"double", "float"},  {"long", "float"},
        {"char", "float"},    {"short", "float"}, {"NSData", "blob"},   {"UIImage", "blob"},
        {"NSString", "text"}, {"NSDate", "text"}, {"NSNumber", "text"}, {"unsigned", "text"},
    };
    for (const auto& [declared, column] : cases)
        EXPECT_EQ(DAOBase::toDBType(declared), column) << declared;
}

TEST_F(DAOBaseTest, BindingListsTheColumnsAndCreatesTheTable) {
    // Ten columns: school plus the nine of PersonModel. Names, types and the parameter string must
    // agree in order, since the table is created from that string.
    auto binding = DAOBase::create<StudentTable>(queue);
    EXPECT_EQ(binding->columeNames().size(), 10u);
    EXPECT_EQ(binding->columeTypes(), (std::vector<std::string>{"text", "text", "integer", "float", "float",
                                                                "float", "text", "blob", "blob", "blob"}));
    EXPECT_EQ(binding->propertys()["born"], Value("NSDate"));
    EXPECT_EQ(binding->getParameterString(),
              "\"school\" text,\"name\" text,\"age\" integer,\"height\" float,\"score\" float,\"visits\" "
              "float,\"born\" text,\"notes\" blob,\"photo\" blob,\"backup\" blob");
    // SQLite does not keep IF NOT EXISTS in its stored schema; the shell adds it when it prints a
    // table whose name is quoted. This line therefore checks the columns and the quoted name, not
    // how the layer worded its statement.
    EXPECT_EQ(shell(".schema Student"),
              "CREATE TABLE IF NOT EXISTS \"Student\"(" + binding->getParameterString() + ");\n");
}

TEST_F(DAOBaseTest, CreatesEachTableOncePerRunUntilTheHistoryIsCleared) {
    table();
    EXPECT_EQ(shell(".tables"), "Person\n");
    // Drops the table behind the layer's back: the history still holds the class, so the two now
    // disagree.
    shell("DROP TABLE Person;");

    // The class already created its table in this run, so a new binding does not again.
    auto binding = table();
    EXPECT_EQ(shell(".tables"), "");
    EXPECT_FALSE(binding->insertToDB(*person("a", 1)));

    // Clearing the history creates nothing by itself. The table returns when the next binding is
    // made.
    DAOBase::clearCreateHistory();
    binding = table();
    EXPECT_EQ(shell(".tables"), "Person\n");
    EXPECT_TRUE(binding->insertToDB(*person("a", 1)));
}

TEST_F(DAOBaseTest, ACreateThatFailedIsTriedAgainByTheNextBinding) {
    // Without a queue the create statement cannot run. Had the class been entered in the history
    // anyway, the next binding would skip the creation and its insert would fail.
    auto unopened = DAOBase::create<PersonTable>(nullptr);
    EXPECT_FALSE(unopened->insertToDB(*person("a", 1)));
    EXPECT_TRUE(table()->insertToDB(*person("a", 1)));
}

TEST_F(DAOBaseTest, StoresEveryKindOfValueAndReadsItBack) {
    support::ManualClock clock; // 2024-01-15 00:00:00 in Shanghai
    PersonModel model;
    model.name = "Li Lei";
    model.age = 31;
    model.height = 1.75f;
    model.score = 4.5;
    model.visits = 12;
    model.born = core::Date(1705248000 + 3661); // 01:01:01
    model.notes = bytesOf("notes");
    model.photo = bytesOf("\xff\xd8 jpeg");
    model.backup = bytesOf("backup");
    ASSERT_TRUE(table()->insertToDB(model));
    // The insert writes the new row id back into the model it was given.
    EXPECT_EQ(model.rowid(), 1);

    // Dates as text; pictures and data in files named by the time, told apart
    // within one statement; the columns hold the file names.
    EXPECT_EQ(
        shell(
            "SELECT name, age, typeof(age), height, score, visits, born, notes, photo, backup FROM Person;"),
        "Li Lei|31|integer|1.75|4.5|12.0|2024-01-15 01:01:01|data1705248000.000000|img1705248000.000000|"
        "data1705248000.000001\n");
    // The notes and the backup share the data prefix, so the second one takes the next number,
    // .000001. The photo counts separately under img and starts at .000000.
    const std::string documents = FileSystem::documentsDirectory();
    EXPECT_EQ(FileSystem::readFile(documents + "/dbdata/data1705248000.000000"), bytesOf("notes"));
    EXPECT_EQ(FileSystem::readFile(documents + "/dbdata/data1705248000.000001"), bytesOf("backup"));
    EXPECT_EQ(FileSystem::readFile(documents + "/dbImages/img1705248000.000000"), bytesOf("\xff\xd8 jpeg"));

    // A second insert in the same instant does not write over the first one's files.
    ASSERT_TRUE(table()->insertToDB(model));
    // The model already carries row id 1, yet inserting it again adds row 2. Its data files
    // continue at .000002 and .000003 and its picture at .000001, so row 1 still finds its own
    // contents.
    EXPECT_EQ(shell("SELECT notes, photo, backup FROM Person WHERE rowid = 2;"),
              "data1705248000.000002|img1705248000.000001|data1705248000.000003\n");

    const DAOBase::ModelList found = search(Value(), SqlConstant(), 0, 1);
    ASSERT_EQ(found.size(), 1u);
    const auto& back = static_cast<const PersonModel&>(*found[0]);
    EXPECT_EQ(back.rowid(), 1);
    EXPECT_EQ(back.primaryKey(), "name");
    EXPECT_EQ(back.name, "Li Lei");
    EXPECT_EQ(back.age, 31);
    EXPECT_FLOAT_EQ(back.height, 1.75f);
    EXPECT_DOUBLE_EQ(back.score, 4.5);
    EXPECT_EQ(back.visits, 12);
    // The date survives unchanged because it is a whole number of seconds; the column text holds
    // no fraction.
    EXPECT_EQ(back.born, model.born);
    EXPECT_EQ(back.notes, model.notes);
    EXPECT_EQ(back.photo, model.photo);
    EXPECT_EQ(back.backup, model.backup);
}

TEST_F(DAOBaseTest, UnsetValuesAreStoredAsEmptyTextAndValueFilesStayInTheirFolder) {
    PersonModel empty;
    ASSERT_TRUE(table()->insertToDB(empty));
    EXPECT_EQ(empty.rowid(), 1);
    // quote() tells empty text from NULL, which the shell would otherwise both print as nothing.
    EXPECT_EQ(shell("SELECT quote(name), quote(born), quote(notes), quote(photo), age FROM Person;"),
              "''|''|''|''|0\n");

    // A file name that leads out of the folder, or names no file, leaves the property unset.
    FileSystem::writeAtomically(FileSystem::documentsDirectory() + "/secret", bytesOf("secret"));
    // From the dbdata folder, ../secret leads to the file just written, so the notes must be
    // refused for their path and not because the file is missing. The row itself is still
    // returned, with just the bad properties unset.
    shell("UPDATE Person SET notes = '../secret', photo = 'img1', born = 'not a date';");
    const DAOBase::ModelList found = search(Value(), SqlConstant(), 0, 15);
    ASSERT_EQ(found.size(), 1u);
    const auto& back = static_cast<const PersonModel&>(*found[0]);
    EXPECT_FALSE(back.notes);
    EXPECT_FALSE(back.photo);
    EXPECT_FALSE(back.born);
    EXPECT_EQ(back.name, "");
}

TEST_F(DAOBaseTest, UpdatesAndDeletesByPrimaryKeyUntilTheRowIdIsKnown) {
    // The primary key is a lookup column and not a unique one: two rows named Li are accepted.
    auto binding = table();
    ASSERT_TRUE(binding->insertToDB(*person("Li", 1)));
    ASSERT_TRUE(binding->insertToDB(*person("Li", 2)));
    ASSERT_TRUE(binding->insertToDB(*person("Wang", 3)));

    // A model never stored finds its rows by the primary-key column: both "Li" rows.
    PersonModel byKey;
    byKey.name = "Li";
    byKey.age = 9;
    bool reported = false;
    // The callback gets the same outcome as the return value and has run by the time the call
    // returns.
    EXPECT_TRUE(binding->updateToDB(byKey, [&](bool success) { reported = success; }));
    EXPECT_TRUE(reported);
    EXPECT_EQ(shell("SELECT rowid, name, age FROM Person;"), "1|Li|9\n2|Li|9\n3|Wang|3\n");

    // A model read back carries its row id and changes that row only.
    DAOBase::ModelList rows = search(Value::dictionary({{"name", "Li"}}), "rowid desc", 0, 100);
    ASSERT_EQ(rows.size(), 2u);
    // Descending row ids put row 2 first. This is a reference into the list, so rows must outlive
    // it.
    auto& second = static_cast<PersonModel&>(*rows[0]);
    EXPECT_EQ(second.rowid(), 2);
    second.age = 5;
    EXPECT_TRUE(binding->updateToDB(second));
    EXPECT_EQ(shell("SELECT rowid, name, age FROM Person;"), "1|Li|9\n2|Li|5\n3|Wang|3\n");
    // Row 1 has the same name but survives, because the known row id takes precedence over the
    // key.
    EXPECT_TRUE(binding->deleteToDB(second));
    EXPECT_EQ(shell("SELECT rowid, name, age FROM Person;"), "1|Li|9\n3|Wang|3\n");

    // Row 1 is the last one still named Li.
    EXPECT_TRUE(binding->deleteToDB(byKey));
    EXPECT_EQ(shell("SELECT rowid, name, age FROM Person;"), "3|Wang|3\n");
}

TEST_F(DAOBaseTest, AFailedInsertLeavesTheRowIdAlone) {
    // A table whose check refuses some rows.
    shell("CREATE TABLE Person(name text, age integer CHECK(age < 200), height float, score float, visits "
          "float, "
          "born text, notes blob, photo blob, backup blob);");
    // The binding finds the table already there and leaves it as it is, so the check on age stays
    // in force.
    auto binding = table();
    auto kept = person("Wang", 30);
    ASSERT_TRUE(binding->insertToDB(*kept));
    EXPECT_EQ(kept->rowid(), 1);

    auto refused = person("Zhao", 500);
    bool reported = true;
    EXPECT_FALSE(binding->insertToDB(*refused, [&](bool success) { reported = success; }));
    EXPECT_FALSE(reported);
    // After a refused insert SQLite's last inserted row id is still 1, that of Wang. Taking it
    // over would make this model point at a row it never wrote.
    EXPECT_EQ(refused->rowid(), 0);

    // So deleting it cannot take the row that was inserted before it.
    EXPECT_TRUE(binding->deleteToDB(*refused));
    // The delete looked for the name Zhao, matched no row and still reported success: true means
    // that the statement ran, not that a row was removed.
    EXPECT_EQ(shell("SELECT rowid, name FROM Person;"), "1|Wang\n");
}

TEST(DAOBaseWhere, DictionaryBecomesBoundConditions) {
    // One input with the clause it must give and the values to bind, in the order of the question
    // marks.
    struct Case {
        Value where;
        std::string sql;
        std::vector<Value> values;
    };
    // Keys are joined by and, the elements of a list by or. The parentheses keep a list together:
    // without them, age 3 and Li or Wang would match a Wang of any age. Values go in as question
    // marks, while column names must stand in the text and so are quoted, with an inner quote
    // doubled.
    const std::vector<Case> cases = {
        {Value(), "", {}},
        {Value::dictionary(), "", {}},
        {Value::dictionary({{"orderid", "A7"}}), " \"orderid\" = ? ", {"A7"}},
        {Value::dictionary({{"age", 3}, {"name", "Li"}}), " \"age\" = ?  and \"name\" = ? ", {3, "Li"}},
        {Value::dictionary({{"name", Value::array({"Li", "Wang"})}}),
         " ( \"name\" = ?  or \"name\" = ? ) ",
         {"Li", "Wang"}},
        {Value::dictionary({{"age", 3}, {"name", Value::array({"Li", "Wang"})}}),
         " \"age\" = ?  and ( \"name\" = ?  or \"name\" = ? ) ",
         {3, "Li", "Wang"}},
        {Value::dictionary({{"we\"ird", "x"}}), " \"we\"\"ird\" = ? ", {"x"}},
    };
    for (const Case& c : cases) {
        std::vector<Value> values;
        EXPECT_EQ(DAOBase::dictionaryToSqlWhere(c.where, values), c.sql) << c.where.description();
        EXPECT_EQ(values, c.values) << c.where.description();
    }

    std::string sql = "select";
    std::vector<Value> values;
    DAOBase::sqlStringAddOder(sql, values, "   ", 5, 20);
    EXPECT_EQ(sql, "select limit ? offset ? ");
    // The limit is bound before the offset, the reverse of the argument order: offset 5 and count
    // 20 give 20, 5. The ordering cannot be bound and goes in as text, which is why it has to be a
    // SqlConstant.
    EXPECT_EQ(values, (std::vector<Value>{20, 5}));
    sql = "select";
    DAOBase::sqlStringAddOder(sql, values, "rowid desc", 0, 15);
    EXPECT_EQ(sql, "select order by rowid desc  limit ? offset ? ");
}

TEST_F(DAOBaseTest, SearchesMatchEveryKeyAndAnyElementOfAList) {
    auto binding = table();
    for (const auto& [name, age] : std::vector<std::pair<std::string, int>>{{"x", 1}, {"y", 2}, {"z", 2}})
        ASSERT_TRUE(binding->insertToDB(*person(name, age)));

    const Value any = Value::array({"y", "z"});
    // Age 1 fits x, the list fits y and z, so no row meets both. Joining the keys by or would
    // return all three.
    EXPECT_EQ(namesOf(search(Value::dictionary({{"age", 1}, {"name", any}}), {}, 0, 100)),
              std::vector<std::string>{});
    EXPECT_EQ(namesOf(search(Value::dictionary({{"name", any}, {"age", 2}}), {}, 0, 100)),
              (std::vector<std::string>{"y", "z"}));
    // Column names match without regard to case.
    EXPECT_EQ(namesOf(search(Value::dictionary({{"NAME", "x"}}), {}, 0, 100)), std::vector<std::string>{"x"});
    // A key that names no column matches nothing; it is never read as text.
    EXPECT_EQ(namesOf(search(Value::dictionary({{"nosuch", "nosuch"}}), {}, 0, 100)),
              std::vector<std::string>{});
    // A condition that is not a dictionary matches nothing, instead of being dropped and matching
    // every row.
    EXPECT_EQ(namesOf(search(Value("name"), {}, 0, 100)), std::vector<std::string>{});
}

TEST_F(DAOBaseTest, SearchesTakeFifteenRowsUnlessAPageIsAsked) {
    insertPeople(40);
    auto binding = table();
    DAOBase::ModelList all;
    binding->searchAll([&](const DAOBase::ModelList& models) { all = models; });
    // Without a page the search stops at 15 rows, here row ids 1 to 15 of 40.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front()->rowid(), 1);
    EXPECT_EQ(all.back()->rowid(), 15);

    DAOBase::ModelList older;
    binding->searchWhere("age >= 30", [&](const DAOBase::ModelList& models) { older = models; });
    EXPECT_EQ(older.size(), 10u);
    EXPECT_EQ(search(Value::dictionary(), SqlConstant(), 0, 15).size(), 15u);
    EXPECT_EQ(search(Value(), SqlConstant(), 0, 100).size(), 40u);
    // A count of 0 means no rows, not no limit.
    EXPECT_EQ(search(Value(), SqlConstant(), 0, 0).size(), 0u);

    // Ages below 20 run from 19 down; skipping five drops 19 to 15, and the next three are 14, 13
    // and 12.
    DAOBase::ModelList page;
    binding->searchWhere("age < 20", "age desc", 5, 3,
                         [&](const DAOBase::ModelList& models) { page = models; });
    EXPECT_EQ(namesOf(page), (std::vector<std::string>{"p14", "p13", "p12"}));
    // An ordering of blanks adds no clause: table order.
    EXPECT_EQ(namesOf(search(Value(), "   ", 38, 100)), (std::vector<std::string>{"p38", "p39"}));
    // A where text of blanks adds none either.
    binding->searchWhere("  ", [&](const DAOBase::ModelList& models) { all = models; });
    EXPECT_EQ(all.size(), 15u);
}

TEST_F(DAOBaseTest, DeletesNeedAConditionThatNamesColumns) {
    insertPeople(5);
    auto binding = table();
    const auto count = [&] { return shell("SELECT count(*) FROM Person;"); };

    // An empty dictionary leaves the statement without a condition: it fails and deletes nothing.
    for (const Value& where : {Value(), Value::dictionary(), Value::dictionary({{"nosuch", "nosuch"}}),
                               Value::dictionary({{"name", Value::array()}}), Value("name")}) {
        // SQLite can read an unknown name in double quotes as a string. The nosuch condition would
        // then compare nosuch with itself, hold for each row and empty the table. An empty list
        // and a plain text must fail as well, so that a malformed condition never widens a delete.
        bool reported = true;
        EXPECT_FALSE(binding->deleteToDBWithWhereDic(where, [&](bool success) { reported = success; }))
            << where.description();
        EXPECT_FALSE(reported);
        EXPECT_EQ(count(), "5\n");
    }

    // p0 and p1 go, leaving ages 2, 3 and 4; the delete for ages above 3 then takes just p4, which
    // leaves two rows.
    EXPECT_TRUE(binding->deleteToDBWithWhereDic(Value::dictionary({{"name", Value::array({"p0", "p1"})}})));
    EXPECT_EQ(count(), "3\n");
    EXPECT_TRUE(binding->isExistsWithWhere("age = 4"));
    EXPECT_TRUE(binding->deleteToDBWithWhere("age > 3"));
    EXPECT_FALSE(binding->isExistsWithWhere("age = 4"));
    EXPECT_FALSE(binding->deleteToDBWithWhere("no such column"));
    EXPECT_EQ(count(), "2\n");
    // Emptying the table on purpose has its own call, which takes no condition.
    EXPECT_TRUE(binding->clearTableData());
    EXPECT_EQ(count(), "0\n");
}

TEST_F(DAOBaseTest, TextFromOutsideStaysData) {
    auto binding = table();
    // Holds both kinds of quote, so it would break out of a string or a quoted name if it were
    // pasted into the statement.
    const std::string hostile = "O'Brien\"; DROP TABLE Person; --";
    auto model = person(hostile, 1);
    ASSERT_TRUE(binding->insertToDB(*model));

    PersonModel probe;
    probe.name = hostile;
    bool found = false;
    EXPECT_TRUE(binding->isExistsModel(probe, [&](bool exists) { found = exists; }));
    EXPECT_TRUE(found);
    // The part before the double quote is a different name; a match would mean that the stored or
    // compared text had been cut short.
    probe.name = "O'Brien";
    EXPECT_FALSE(binding->isExistsModel(probe));
    // Pasted between single quotes, this would turn the condition into one that is true for each
    // row.
    probe.name = "x' OR '1'='1";
    EXPECT_FALSE(binding->isExistsModel(probe));

    EXPECT_EQ(namesOf(search(Value::dictionary({{"name", hostile}}), {}, 0, 100)),
              std::vector<std::string>{hostile});
    EXPECT_EQ(shell(".tables"), "Person\n");
}

TEST_F(DAOBaseTest, ModelsOfAnotherClassAreRefused) {
    auto binding = table();
    // This model also has a name and uses it as primary key, so it is the class that gets it
    // refused, not a lack of matching columns.
    lirvo::HotelContactModel contact;
    contact.name = "Li";
    EXPECT_FALSE(binding->insertToDB(contact));
    EXPECT_EQ(contact.rowid(), 0);
    EXPECT_FALSE(binding->updateToDB(contact));
    EXPECT_FALSE(binding->deleteToDB(contact));
    EXPECT_FALSE(binding->isExistsModel(contact));

    // A subclass of the bound class is a person too.
    StudentModel student;
    // The Person table has no school column, so that property is not stored here.
    student.name = "Han";
    EXPECT_TRUE(binding->insertToDB(student));
    EXPECT_EQ(shell("SELECT name FROM Person;"), "Han\n");
}

TEST_F(DAOBaseTest, WithoutADatabaseEveryStatementFails) {
    auto binding = DAOBase::create<PersonTable>(nullptr);
    auto model = person("a", 1);
    // A row id set beforehand gives update and delete a definite row to aim at, and shows that a
    // failed insert leaves the old id in place.
    model->setRowid(4);
    EXPECT_FALSE(binding->insertToDB(*model));
    EXPECT_EQ(model->rowid(), 4);
    EXPECT_FALSE(binding->updateToDB(*model));
    EXPECT_FALSE(binding->deleteToDB(*model));
    EXPECT_FALSE(binding->isExistsModel(*model));
    EXPECT_FALSE(binding->clearTableData());
    int calls = 0;
    // The callback still runs exactly once, with an empty list, so a caller that waits for it gets
    // an answer even when the search fails.
    binding->searchAll([&](const DAOBase::ModelList& models) {
        EXPECT_TRUE(models.empty());
        ++calls;
    });
    EXPECT_EQ(calls, 1);

    // A binding with no table stores nothing.
    auto plain = DAOBase::create<DAOBase>(queue);
    ModelBase base;
    EXPECT_FALSE(plain->insertToDB(base));
    EXPECT_EQ(shell(".tables"), "");
}

TEST(DAOBaseDates, ColumnTextInThePlatformTimeZone) {
    EXPECT_STREQ(DAOBase::getDateFormat(), "yyyy-MM-dd HH:mm:ss");
    // Column text is local time eight hours ahead of UTC, so second 0 reads 08:00:00. Parsing
    // applies the same offset in reverse; a mismatch would shift dates on each round trip.
    EXPECT_EQ(DAOBase::stringWithDate(core::Date(0)), "1970-01-01 08:00:00");
    EXPECT_EQ(DAOBase::dateWithString("1970-01-01 08:00:01"), core::Date(1));
    // A day that does not exist is refused and not rolled over into March.
    EXPECT_FALSE(DAOBase::dateWithString("2024-02-30 00:00:00"));
}
