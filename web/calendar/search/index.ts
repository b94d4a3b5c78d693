export { SearchPage, SearchResults, type SearchPageProps, type SearchScope } from "./SearchPage";
export { searchLimit, searchPlaceholder, searchStatusText, type SearchState } from "./status";
