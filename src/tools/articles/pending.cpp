#include "src/tools/articles/tools.h"
#include "src/tools/unbuilt_body.h"

// Tools listed in the catalogue whose bodies are not built yet: their arguments are read and
// checked as usual, then the call fails plainly.
namespace plovane::tools {

asio::awaitable<ToolText> run_list_articles(ListArticlesArgs /*args*/,
                                            const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_get_article(ArticleIdArgs /*args*/,
                                          const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_create_article(CreateArticleArgs /*args*/,
                                             const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_update_article(UpdateArticleArgs /*args*/,
                                             const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_delete_article(ArticleIdArgs /*args*/,
                                             const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

}  // namespace plovane::tools
