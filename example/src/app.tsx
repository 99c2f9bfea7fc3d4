import { greet } from "./greet";

enum Mood {
  Happy,
  Sleepy,
}

interface Props {
  name: string;
  mood: Mood;
}

export function App({ name, mood }: Props) {
  return <h1 className="title">{greet(name)} {mood === Mood.Happy ? ":)" : "zzz"}</h1>;
}
