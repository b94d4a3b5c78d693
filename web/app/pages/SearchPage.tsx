import { SearchPage as SearchView } from "../../calendar/search";
import { useShell } from "../shell/context";

export function SearchPage() {
  return <SearchView scope={useShell()} />;
}
