import { errorMessage } from "../../design/messages/messages";

export interface SearchState {
  /** The trimmed, deferred text the request is made for. */
  text: string;
  pending: boolean;
  error: unknown;
  count: number;
}

export const searchLimit = 50;

/** The one status line of the search page; the first case that holds wins. */
export function searchStatusText({ text, pending, error, count }: SearchState): string {
  if (text === "") return "Type to search titles and notes.";
  if (pending) return "Searching…";
  if (error) return `Search failed. ${errorMessage(error)}`;
  if (count === 0) return `No events match “${text}”.`;
  return count === 1 ? `1 event matches “${text}”.` : `${count} events match “${text}”.`;
}

/** The field's placeholder: whose events are searched. */
export function searchPlaceholder(isSelf: boolean, displayName: string): string {
  return isSelf ? "Search your events" : `Search ${displayName}'s events`;
}
