// The search parameters of the sign-in pages, as the router hands them over once cleaned.

export interface SignInSearch {
  redirect?: string;
  error?: string;
  deleted?: "1";
  until?: string;
}

export interface AuthCallbackSearch {
  next?: string;
}
