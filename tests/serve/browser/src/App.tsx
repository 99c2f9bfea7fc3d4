import { Item } from "./Item";

enum Tone {
  Quiet = "quiet",
  Loud = "loud",
}

interface AppProps {
  title: string;
  items: string[];
}

export function App({ title, items }: AppProps) {
  const tone: Tone = items.length > 2 ? Tone.Loud : Tone.Quiet;
  return (
    <section>
      <h1 class={tone}>{title}</h1>
      <ul>
        {items.map((name, i) => (
          <Item key={name} index={i + 1} name={name} />
        ))}
      </ul>
    </section>
  );
}
