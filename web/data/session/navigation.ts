/** The part of the router that the session and the deep-link dispatch need. */
export interface HistoryLike {
  push(path: string): void;
  replace(path: string): void;
}

export interface RouterLike {
  history: HistoryLike;
}
