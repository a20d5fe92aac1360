// The request checks, through a request built in memory: which requests they
// refuse, with which message, and that a refusal ends the response.
#include <gtest/gtest.h>

#include "common/kesra_request_checks.h"
#include "platform/asp/context.h"
#include "platform/com/registry.h"
#include "shell/qe_main_database.h"
#include "support/temp_site.h"
#include "support/test_objects.h"

namespace {

using test_objects::FakeConnection;
using test_objects::PositionedRecordset;
using test_objects::RecordingResponse;

struct Outcome {
  bool refused;
  vb::String page;
};

// The message shown after "对不起，" on a refusal ("" when none).
vb::String MessageOf(const Outcome& o) {
  auto at = o.page.find(u"对不起，");
  if (at == vb::String::npos) return {};
  at += 4;
  return o.page.substr(at, o.page.find(u"</ul>", at) - at);
}

asp::RequestSpec RequestFor(vb::String url) {
  asp::RequestSpec request_spec;
  request_spec.url = std::move(url);
  return request_spec;
}

template <class Check>
Outcome RunCheck(asp::Context& context, Check check) {
  auto response = std::make_shared<RecordingResponse>();
  vb::Variant request = context.Request(), r(response);
  check(request, r);
  return {response->ended, response->written};
}

const vb::String kInject = u"请不要在参数中包含非法字符尝试注入！";

TEST(KesraCheckInject, SearchesKeywordsInDecodedQueryValues) {
  struct Case {
    const char16_t* url;
    bool refused;
  } cases[] = {
      {u"/qe/a.asp", false},
      {u"/qe/a.asp?id=12&name=abc", false},
      {u"/qe/a.asp?id=1%27", true},             // a decoded single quote
      {u"/qe/a.asp?id=1'", true},
      {u"/qe/a.asp?q=a*b", true},
      {u"/qe/a.asp?q=100%25", true},            // "%" as a decoded character
      {u"/qe/a.asp?q=SELECT", true},            // lower-cased first
      {u"/qe/a.asp?q=insert", false},           // the keyword is "insert "
      {u"/qe/a.asp?q=Insert+Into", true},
      {u"/qe/a.asp?q=Sand", true},              // ordinary words are refused too
      {u"/qe/a.asp?q=chrome", true},
      {u"/qe/a.asp?select=1&update=2", false},  // keys are not examined
      {u"/qe/a.asp?a=1&a=mid", true},           // repeated values are joined
  };
  for (const auto& c : cases) {
    asp::Context context(RequestFor(c.url));
    auto o = RunCheck(context, [](vb::Variant& rq, vb::Variant& rs) { qe::KesraCheckInject(rq, rs, false, u""); });
    EXPECT_EQ(o.refused, c.refused) << vb::ToUtf8(c.url);
    if (c.refused) {
      EXPECT_EQ(MessageOf(o), kInject);
    }
  }
}

TEST(KesraCheckInject, FormFieldsAndCookiesAreNotExamined) {
  asp::RequestSpec request_spec = RequestFor(u"/qe/a.asp");
  request_spec.form = {{u"content", u"select * from t where a='1'"}};
  request_spec.cookies = {{u"c", u"'"}};
  asp::Context context(std::move(request_spec));
  EXPECT_FALSE(RunCheck(context, [](vb::Variant& rq, vb::Variant& rs) { qe::KesraCheckInject(rq, rs, false, u""); }).refused);
}

TEST(KesraCheckPost, RefererMustNameThisHostAndPort) {
  struct Case {
    const char16_t* host;     // the Host header; nullptr: none (the server's name and port stand in)
    const char16_t* referer;  // nullptr: none sent
    bool refused;
    const char16_t* origin = nullptr;
    int16_t check = 1;
  } cases[] = {
      {u"www.school.cn:8080", u"http://www.school.cn:8080/qe/form.asp", false},
      {u"www.school.cn:8080", u"HTTP://www.school.cn:8080", false},  // the scheme's case does not matter
      {u"www.school.cn:8080", u"http://www.school.cn:8080?x=1", false},
      {u"www.school.cn:8080", u"http://www.school.cn/qe/form.asp", true},  // another port of the same host
      {u"127.0.0.1:37773", u"http://127.0.0.1:1/", true},
      {u"127.0.0.1:37773", u"http://127.0.0.1:037773/", true},
      {u"127.0.0.1:37773", u"http://127.0.0.1:99999/", true},
      {u"127.0.0.1:37773", u"http://localhost:37773/", true},
      {u"www.school.cn", u"http://www.school.cn:80/x", false},  // the default port, written or left out
      {u"www.school.cn:80", u"http://www.school.cn/x", false},
      {u"www.school.cn:80", u"https://www.school.cn/x", true},  // 443 is another port
      {u"www.school.cn:443", u"https://www.school.cn/x", false},
      {u"[::1]:8080", u"http://[::1]:8080/qe/a.asp", false},
      {u"[::1]", u"http://[::1]/", false},
      {u"[::1]:8080", u"http://[::1]/", true},
      {u"[::1]:8080", u"http://[::2]:8080/", true},
      {u"[::1]:8080", u"http://[::1:8080/", true},
      {nullptr, u"http://localhost/x", false},  // no Host: the server's name and port
      {nullptr, u"http://localhost:8080/x", true},
      {u"www.school.cn:8080", nullptr, true},
      {u"www.school.cn:8080", u"", true},
      {u"www.school.cn:8080", u"http://evil.net/www.school.cn:8080", true},
      {u"www.school.cn:8080", u"http://www.school.cn.evil.net:8080/", true},
      {u"www.school.cn:8080", u"http://www.school.cn:8080@evil.net/", true},
      {u"www.school.cn:8080", u"http://www.school.cn:/", true},
      {u"www.school.cn:8080", u"http://www.school.cn:8080x/", true},
      {u"www.school.cn:8080", u"http://WWW.SCHOOL.CN:8080/", true},  // the host's case matters
      {u"www.school.cn:8080", u"HTTPS:/www.school.cn:8080/", true},
      {u"www.school.cn:8080", u"ftp://www.school.cn:8080/", true},
      // A browser's Origin must name the site too; an opaque origin never does.
      {u"www.school.cn:8080", u"http://www.school.cn:8080/a.asp", false, u"http://www.school.cn:8080"},
      {u"www.school.cn:8080", u"http://www.school.cn:8080/a.asp", true, u"http://www.school.cn:8081"},
      {u"www.school.cn:8080", u"http://www.school.cn:8080/a.asp", true, u"null"},
      {u"www.school.cn:8080", u"http://evil.net/", false, nullptr, 0},  // any other value skips the check
      {u"www.school.cn:8080", nullptr, false, nullptr, 2},
  };
  for (const auto& c : cases) {
    asp::RequestSpec request_spec = RequestFor(u"/qe/save.asp");
    request_spec.method = u"GET";  // the method is not looked at
    if (c.host) request_spec.headers = {{u"Host", c.host}};
    if (c.referer) request_spec.headers.emplace_back(u"Referer", c.referer);
    if (c.origin) request_spec.headers.emplace_back(u"Origin", c.origin);
    asp::Context context(std::move(request_spec));
    auto o = RunCheck(context, [&](vb::Variant& rq, vb::Variant& rs) { qe::KesraCheckPost(rq, rs, c.check, false, u""); });
    EXPECT_EQ(o.refused, c.refused) << (c.host ? vb::ToUtf8(c.host) : "(no host)") << " "
                                    << (c.referer ? vb::ToUtf8(c.referer) : "(none)") << " check " << c.check;
    if (c.refused) {
      EXPECT_EQ(MessageOf(o), u"您提交的数据不合法，请不要从外部提交数据。");
    }
  }
}

// Over TLS (the server's own or a proxy's) the default port is 443.
TEST(KesraCheckPost, SecureRequestsDefaultToPort443) {
  struct Case {
    bool https;
    const char16_t* forwarded_proto;
    const char16_t* referer;
    bool refused;
  } cases[] = {
      {true, nullptr, u"https://www.school.cn/x", false},
      {true, nullptr, u"https://www.school.cn:443/x", false},
      {true, nullptr, u"http://www.school.cn/x", true},
      {false, u"https", u"https://www.school.cn/x", false},
      {false, u"HTTPS, http", u"https://www.school.cn/x", false},
      {false, u"http", u"https://www.school.cn/x", true},
  };
  for (const auto& c : cases) {
    asp::RequestSpec request_spec = RequestFor(u"/qe/save.asp");
    request_spec.https = c.https;
    request_spec.headers = {{u"Host", u"www.school.cn"}, {u"Referer", c.referer}};
    if (c.forwarded_proto) request_spec.headers.emplace_back(u"X-Forwarded-Proto", c.forwarded_proto);
    asp::Context context(std::move(request_spec));
    auto o = RunCheck(context, [&](vb::Variant& rq, vb::Variant& rs) { qe::KesraCheckPost(rq, rs, 1, false, u""); });
    EXPECT_EQ(o.refused, c.refused) << vb::ToUtf8(c.referer);
  }
}

// A page of the site loading an address (a picture, a stylesheet, a player)
// sends the site as its referrer: the browser's own marks tell such a load,
// and a request from another site, from a deliberate one.
TEST(KesraCheckPost, SubresourceLoadsAndCrossSiteRequestsAreRefused) {
  struct Case {
    const char16_t* dest;  // nullptr: not sent (older browsers, scripts of tests)
    const char16_t* site;
    bool refused;
  } cases[] = {
      {nullptr, nullptr, false},          {u"document", u"same-origin", false}, {u"iframe", u"same-origin", false},
      {u"frame", nullptr, false},         {u"empty", u"same-origin", false},    {u"Document", u"none", false},
      {u"image", u"same-origin", true},   {u"style", u"same-origin", true},     {u"script", nullptr, true},
      {u"video", u"same-origin", true},   {u"audio", u"same-origin", true},     {u"embed", u"same-origin", true},
      {u"object", u"same-origin", true},  {u"track", u"same-origin", true},     {u"font", u"same-origin", true},
      {u"document", u"cross-site", true}, {nullptr, u"Cross-Site", true},       {u"document", u"same-site", false},
  };
  for (const auto& c : cases) {
    asp::RequestSpec request_spec = RequestFor(u"/qe/main/netdrivers_create_del.asp");
    request_spec.headers = {{u"Host", u"127.0.0.1:8080"}, {u"Referer", u"http://127.0.0.1:8080/comm/kesra_FileView.asp"}};
    if (c.dest) request_spec.headers.emplace_back(u"Sec-Fetch-Dest", c.dest);
    if (c.site) request_spec.headers.emplace_back(u"Sec-Fetch-Site", c.site);
    asp::Context context(std::move(request_spec));
    auto o = RunCheck(context, [&](vb::Variant& rq, vb::Variant& rs) { qe::KesraCheckPost(rq, rs, 1, false, u""); });
    EXPECT_EQ(o.refused, c.refused) << (c.dest ? vb::ToUtf8(c.dest) : "-") << " " << (c.site ? vb::ToUtf8(c.site) : "-");
    if (c.refused) EXPECT_EQ(MessageOf(o), u"您提交的数据不合法，请不要从外部提交数据。");
  }
}

TEST(KesraCheckSession, OnlyTheEmptyTextIsRefused) {
  auto response = std::make_shared<RecordingResponse>();
  vb::Variant r(response);
  qe::KesraCheckSession(r, u" ", false, u"");
  EXPECT_FALSE(response->ended);
  qe::KesraCheckSession(r, u"", true, u"d");
  EXPECT_TRUE(response->ended);
  EXPECT_EQ(MessageOf({true, response->written}), u"请不要从非法路径进入！");
}

TEST(KesraCheckAllow, ClosesThePagesDataWhenSwitchedOff) {
  for (int16_t state : {0, 1, 2}) {
    auto response = std::make_shared<RecordingResponse>();
    vb::Variant r(response), rs(std::make_shared<PositionedRecordset>(false, false)),
        conn(std::make_shared<FakeConnection>(u"Provider=x"));
    qe::KesraCheckAllow(r, rs, conn, state, false, u"");
    EXPECT_EQ(response->ended, state != 1);
    EXPECT_EQ(rs.IsNothing(), state != 1);
    EXPECT_EQ(conn.IsNothing(), state != 1);
    if (state != 1) EXPECT_EQ(MessageOf({true, response->written}), u"本功能尚未开启，请联系管理员！");
  }
}

TEST(KesraCheckInput, RefusesTheFirstFieldHoldingItsRefusedValue) {
  asp::RequestSpec request_spec = RequestFor(u"/qe/save.asp?title=%20%20&kind=0");
  request_spec.form = {{u"author", u"张三"}};
  asp::Context context(std::move(request_spec));
  struct Case {
    const char16_t* list;
    const char16_t* message;  // nullptr: passes
  } cases[] = {
      {u"", nullptr},
      {u"author|输入作者|", nullptr},
      {u"title|输入标题|", u"请输入标题！"},            // blanks only, trimmed
      {u"missing|填写内容|", u"请填写内容！"},          // a missing field is empty
      {u"kind|选择类别|0$title|输入标题|", u"请选择类别！"},  // the first hit only
      {u"author|x|张三", u"请x！"},
      {u"author|x| 张三", nullptr},                     // compared exactly
  };
  for (const auto& c : cases) {
    auto o = RunCheck(context, [&](vb::Variant& rq, vb::Variant& rs) { qe::KesraCheckInput(rq, rs, c.list, false, u""); });
    EXPECT_EQ(o.refused, c.message != nullptr) << vb::ToUtf8(c.list);
    if (c.message) {
      EXPECT_EQ(MessageOf(o), c.message);
    }
  }
}

TEST(KesraCheckInput, AnItemWithFewerThanThreeFieldsIsACallerError) {
  asp::Context context(RequestFor(u"/qe/a.asp"));
  for (const char16_t* list : {u"title|输入标题", u"title", u"$a|b|"}) {
    try {
      RunCheck(context, [&](vb::Variant& rq, vb::Variant& rs) { qe::KesraCheckInput(rq, rs, list, false, u""); });
      ADD_FAILURE() << vb::ToUtf8(list);
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), vb::kSubscriptOutOfRange);
    }
  }
}

TEST(KesraCheckIsNoRecord, RefusesAtEitherEndWithTheGivenOrDefaultMessage) {
  struct Case {
    bool eof, bof;
    const char16_t* message;
    const char16_t* shown;  // nullptr: passes
  } cases[] = {
      {false, false, u"", nullptr},
      {true, false, u"", u"没有该记录,可能原因是ID出错或从非法路径进入。"},
      {false, true, u"文章不存在", u"文章不存在"},
      {true, true, u"  ", u"  "},
  };
  for (const auto& c : cases) {
    auto response = std::make_shared<RecordingResponse>();
    vb::Variant r(response), rs(std::make_shared<PositionedRecordset>(c.eof, c.bof)),
        conn(std::make_shared<FakeConnection>(u"Provider=x"));
    qe::KesraCheckIsNoRecord(r, rs, conn, c.message, false, u"");
    EXPECT_EQ(response->ended, c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(MessageOf({true, response->written}), c.shown);
      EXPECT_TRUE(rs.IsNothing());
      EXPECT_TRUE(conn.IsNothing());
    }
  }
}

TEST(RequestChecks, NothingReachesTheBodyAfterARefusal) {
  asp::Context context(RequestFor(u"/qe/a.asp?id=1%27"));
  vb::Variant request = context.Request(), response = context.Response();
  qe::KesraCheckInject(request, response, false, u"");
  ASSERT_TRUE(asp::ResponseEnded(response));
  size_t length = context.ResponseBody().size();
  com::Call(response, u"Write", u"later");
  EXPECT_EQ(context.ResponseBody().size(), length);
  EXPECT_NE(context.ResponseBody().find("history.back();"), std::string::npos);
}

}  // namespace

namespace {

// A recordset class standing in for the database's: "Select nothing" opens
// empty, anything else opens on a row.
class ScriptedRecordset : public com::Dispatch<ScriptedRecordset> {
 public:
  vb::String TypeName() const override { return u"Recordset"; }
  static const com::MemberTable<ScriptedRecordset>& Members() {
    static const com::MemberTable<ScriptedRecordset> table = {
        {u"Open", com::kGet, 1, 5,
         [](ScriptedRecordset& r, com::ArgList& a) {
           r.open = true;
           r.empty = vb::CStr(a[0]) == u"Select nothing";
           last_cursor = vb::CLng(a[2]);
           last_lock = vb::CLng(a[3]);
           last_connection = a[1];
           return vb::Variant();
         }},
        {u"EOF", com::kGet, 0, 0, [](ScriptedRecordset& r, com::ArgList&) { return vb::Variant(r.empty); }},
        {u"BOF", com::kGet, 0, 0, [](ScriptedRecordset& r, com::ArgList&) { return vb::Variant(r.empty); }},
        {u"State", com::kGet, 0, 0,
         [](ScriptedRecordset& r, com::ArgList&) { return vb::Variant(static_cast<int32_t>(r.open)); }},
        {u"Close", com::kGet, 0, 0, [](ScriptedRecordset& r, com::ArgList&) {
           r.open = false;
           ++closed;
           return vb::Variant(); }},
    };
    return table;
  }
  bool open = false, empty = false;
  static inline int32_t last_cursor = 0, last_lock = 0;
  static inline int closed = 0;
  static inline vb::Variant last_connection;
};

TEST(KesraCheckIsEof, OpensAKeysetReadOnlyRecordsetAndLeavesTheConnectionOpen) {
  auto real = com::FindClass(u"Adodb.RecordSet");
  com::RegisterClass({u"Adodb.RecordSet", u"", [] { return com::ObjectPtr(std::make_shared<ScriptedRecordset>()); }});
  auto conn_object = std::make_shared<FakeConnection>(u"Provider=x");
  vb::Variant conn(conn_object);
  EXPECT_TRUE(qe::KesraCheckIsEof(conn, u"Select nothing"));
  EXPECT_FALSE(qe::KesraCheckIsEof(conn, u"Select * From [User]"));
  EXPECT_EQ(ScriptedRecordset::last_cursor, 1);
  EXPECT_EQ(ScriptedRecordset::last_lock, 1);
  EXPECT_EQ(ScriptedRecordset::last_connection.GetObject(), conn_object);
  EXPECT_EQ(ScriptedRecordset::closed, 2);
  EXPECT_TRUE(conn_object->open);
  EXPECT_EQ(conn.GetObject(), conn_object);
  ScriptedRecordset::last_connection = vb::Variant();
  if (real) com::RegisterClass(*real);
  else com::UnregisterClass(u"Adodb.RecordSet");
}

}  // namespace

namespace {

TEST(KesraCheckIsEof, OnTheDatabaseTheConnectionStaysOpen) {
  qe_test::TempSite site;
  site.MakeFolder("site/data");
  ASSERT_TRUE(qe::CreateMainDatabaseFromSchema(u"C:\\site\\data\\qe.asp"));
  vb::Variant conn(com::CreateObject(u"Adodb.Connection"));
  com::Call(conn, u"Open", u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\site\\data\\qe.asp");
  EXPECT_TRUE(qe::KesraCheckIsEof(conn, u"Select * From [Part]"));
  com::Call(conn, u"Execute", u"Insert Into [Part] ([Part]) Values ('教务处')");
  EXPECT_FALSE(qe::KesraCheckIsEof(conn, u"Select * From [Part] Where [Part]='教务处'"));
  EXPECT_TRUE(qe::KesraCheckIsEof(conn, u"Select * From [Part] Where [Part]='总务处'"));
  EXPECT_EQ(vb::CLng(com::Call(conn, u"State")), 1);
  // SQL that does not run fails the call with the database's error.
  EXPECT_THROW(qe::KesraCheckIsEof(conn, u"Select * From [NoSuchTable]"), vb::Error);
  com::Call(conn, u"Close");
}

}  // namespace
